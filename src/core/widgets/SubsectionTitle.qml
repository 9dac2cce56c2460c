import QtQuick
import Halvix

// A small title with an optional leading text, 8 above what follows.
Item {
    id: root

    property string title
    property string leading
    property bool large: false
    readonly property font titleFont: large ? Theme.text.titleLarge : Qt.font({
        family: Theme.text.labelMedium.family, pixelSize: 16, weight: Font.DemiBold })

    objectName: "subsectionTitle"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 8

    Row {
        id: row
        width: root.width
        spacing: 6
        AppText {
            visible: root.leading.length > 0
            text: root.leading
            font.family: root.titleFont.family
            font.weight: root.titleFont.weight
            font.pixelSize: 14
            color: Theme.colors.textPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            text: root.title
            font: root.titleFont
            color: Theme.colors.textPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
