import QtQuick
import Halvix

// One excluded website: its domain and a button that removes it.
AppTile {
    id: row

    property string domain
    property var whenRemoved: null

    objectName: "websiteRow." + domain
    Accessible.name: domain
    minHeight: 45
    contentRightPadding: 0
    labelPart: AppText {
        text: row.domain
        textFormat: Text.PlainText
        font: Qt.font({ family: Theme.text.labelLarge.family, pixelSize: 14, weight: Font.Medium })
        color: Theme.colors.textSecondary
        elide: Text.ElideRight
    }
    trailingPart: AppIconButton {
        objectName: "websiteRow.remove"
        iconPath: "assets/images/close.svg"
        accessibleName: qsTrId("remove") + " " + row.domain
        whenPressed: () => { if (typeof row.whenRemoved === "function") row.whenRemoved.call(null) }
    }
}
