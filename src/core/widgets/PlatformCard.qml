import QtQuick
import QtQuick.Templates as T
import Halvix

// A square icon button for a platform or social link.
T.Button {
    id: root

    property string iconPath
    property var whenPressed: null
    // What a screen reader says; by default the icon's file name ("telegram" for telegram.svg).
    property string accessibleName: iconPath.replace(/^.*\//, "").replace(/\.[^.]*$/, "")

    objectName: "platformCard"
    enabled: typeof whenPressed === "function"
    hoverEnabled: true
    padding: 15 * Theme.radiusScale
    implicitWidth: 32 + 2 * padding
    implicitHeight: 32 + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: root.whenPressed.call(null)

    contentItem: AppImage { path: root.iconPath; width: 32; height: 32; fit: Image.PreserveAspectFit }
    background: Rectangle {
        radius: 16
        color: root.hovered || root.pressed ? Theme.colors.bgHover : Theme.colors.bgElevated
        border.width: 0.5
        border.color: Theme.colors.borderInput
    }

    FocusRing { shown: root.visualFocus; controlRadius: 16 }
}
