import QtQuick
import Halvix

// A button's centred content: an optional SVG icon, then the label on one line.
Item {
    id: root

    property string label
    property string iconPath
    property color iconTint: "transparent"
    property color textColor
    property alias font: text.font

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(text.implicitHeight, icon.visible ? icon.height : 0)

    Row {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        spacing: 8
        AppImage {
            id: icon
            visible: root.iconPath.length > 0
            path: root.iconPath
            color: root.iconTint
            useThemeColor: false
            height: 22 * Theme.heightCap
            width: height
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            id: text
            text: root.label
            color: root.textColor
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            width: Math.min(implicitWidth, root.width - (icon.visible ? icon.width + row.spacing : 0))
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
