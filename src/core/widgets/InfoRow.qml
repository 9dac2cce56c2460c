import QtQuick
import Halvix

// A notice row: rounded 8 with a border, an info icon and a text (or a given view).
Rectangle {
    id: root

    property string text
    property font textFont: Theme.text.bodyMedium
    property color textColor: Theme.colors.textSecondary
    property Component textWidget: null
    property color backgroundColor: Theme.colors.bgElevated
    property color borderColor: Theme.colors.bgCallout
    property bool showIcon: true
    property string iconPath: "assets/images/info.svg"
    property real minHeight: 0

    objectName: "infoRow"
    implicitWidth: 358
    implicitHeight: Math.max(minHeight, 48, row.implicitHeight + 8)
    radius: 8
    color: backgroundColor
    border.width: 1
    border.color: borderColor

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        AppImage {
            id: icon
            visible: root.showIcon
            path: root.iconPath
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
        }
        Loader {
            width: row.width - (icon.visible ? icon.width + row.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            active: root.textWidget !== null
            visible: active
            sourceComponent: root.textWidget
        }
        AppText {
            width: row.width - (icon.visible ? icon.width + row.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            visible: root.textWidget === null
            text: root.text
            font: root.textFont
            color: root.textColor
        }
    }
}
