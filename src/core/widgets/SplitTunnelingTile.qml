import QtQuick
import Halvix

// A tile with the current value as a text button and a forward arrow; tapping either the tile
// or its value runs `whenPressed`.
AppTile {
    id: root

    property string value
    property string iconPath

    objectName: "splitTunnelingTile"
    leadingIcon: iconPath
    trailingPart: Row {
        spacing: 0
        AppTextButton {
            anchors.verticalCenter: parent.verticalCenter
            label: root.value
            underline: false
            rightPadding: 4
            whenPressed: root.whenPressed
        }
        AppImage {
            anchors.verticalCenter: parent.verticalCenter
            path: "assets/images/arrow_forward.svg"
            mirrorInRightToLeft: true
            width: 20
            height: 20
        }
    }
}
