import QtQuick
import Halvix

// One application: its icon (or a generic one), its name and a plus or minus button.
Item {
    id: row

    required property string name
    required property string bundleId
    required property string iconSource
    required property bool excluded
    property var whenToggled: null

    objectName: "appRow." + bundleId
    implicitWidth: 390
    implicitHeight: 54 * Theme.heightCap

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12

        Item {
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: icon
                anchors.fill: parent
                visible: status === Image.Ready
                source: row.iconSource
                sourceSize.width: 48
                sourceSize.height: 48
                fillMode: Image.PreserveAspectCrop
                smooth: true
            }
            // The generic icon is made only for a row whose own icon is not there: most rows
            // never need it, and a list makes rows by the dozen. The icons come from an image
            // provider that answers at once, so a row with a source shows its icon or, when it
            // cannot be read, the generic one. Asking only whether the image is ready made and
            // dropped a generic icon in every new row, whose image loads after the loader starts.
            Loader {
                anchors.fill: parent
                active: row.iconSource === "" || icon.status === Image.Error
                sourceComponent: AppImage {
                    path: "assets/images/apps.svg"
                    color: Theme.colors.textDisabled
                }
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24 - button.width - 2 * parent.spacing
            text: row.name
            textFormat: Text.PlainText
            font: Theme.text.bodyLarge
            color: Theme.colors.textPrimary
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
        AppIconButton {
            id: button
            objectName: "appRow.toggle"
            anchors.verticalCenter: parent.verticalCenter
            iconPath: row.excluded ? "assets/images/minus.svg" : "assets/images/plus.svg"
            accessibleName: (row.excluded ? qsTrId("remove") : qsTrId("add")) + " " + row.name
            whenPressed: () => { if (typeof row.whenToggled === "function") row.whenToggled.call(null) }
        }
    }
}
