import QtQuick
import QtQuick.Templates as T
import Halvix

// An SVG icon button in the theme's icon colour; disabled without `whenPressed`.
T.Button {
    id: root

    property string iconPath
    // A directional icon points the way the layout reads.
    property bool mirrorInRightToLeft: false
    property var whenPressed: null
    property real iconSize: 24 * Theme.heightCap

    enabled: typeof whenPressed === "function"
    hoverEnabled: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    implicitWidth: leftPadding + rightPadding + iconSize
    implicitHeight: Math.max(40, topPadding + bottomPadding + iconSize)
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    property string accessibleName

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: if (typeof whenPressed === "function") root.whenPressed.call(null)

    contentItem: AppImage {
        path: root.iconPath
        mirrorInRightToLeft: root.mirrorInRightToLeft
        width: root.iconSize
        height: root.iconSize
        opacity: root.enabled ? 1 : 0.4
    }
    background: Rectangle {
        radius: height / 2
        color: root.pressed ? Theme.scheme.hover : "transparent"
    }

    FocusRing { shown: root.visualFocus; controlRadius: root.height / 2 }
}
