import QtQuick
import QtQuick.Templates as T
import Halvix

// The filled main button. It reacts only when `enabled` is on and `whenPressed` is given;
// otherwise it is drawn disabled.
T.Button {
    id: root

    property string label
    property var whenPressed: null
    property bool bordered: false
    property string iconPath
    property color iconColor: "transparent"
    property bool iconUseThemeColor: true
    property color backgroundColor: "transparent"
    property color textColor: "transparent"
    property bool tall: true

    readonly property bool active: enabled && typeof whenPressed === "function"
    readonly property color currentBackground: {
        if (!active)
            return Theme.scheme.primaryButtonDisabled
        if (hovered)
            return Qt.colorEqual(backgroundColor, Theme.scheme.primaryButtonPale)
                    ? Theme.scheme.primaryButtonPaleHover : Theme.scheme.primaryButtonHover
        return backgroundColor.a > 0 ? backgroundColor : Theme.scheme.filledButton
    }
    readonly property color currentForeground: active ? (textColor.a > 0 ? textColor : Theme.scheme.primaryButtonText)
                                                       : Theme.scheme.primaryButtonDisabledText

    objectName: "primaryButton"
    hoverEnabled: true
    leftPadding: 40
    rightPadding: 40
    topPadding: 12 * Theme.heightCap
    bottomPadding: 12 * Theme.heightCap
    implicitWidth: parent ? parent.width : 300
    implicitHeight: (tall ? 56 : 48) * Theme.heightCap
    Accessible.role: Accessible.Button
    Accessible.name: label

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: if (active) root.whenPressed.call(null)

    contentItem: ButtonContent {
        label: root.label
        iconPath: root.iconPath
        iconTint: root.iconColor.a > 0 ? root.iconColor : (root.iconUseThemeColor ? Theme.scheme.icon : "transparent")
        textColor: root.currentForeground
        font.family: Theme.text.primaryButtonTextStyle.family
        font.pixelSize: 16 * Theme.fontCap
        font.weight: Font.Medium
    }
    background: Rectangle {
        objectName: "background"
        radius: 32
        color: root.currentBackground
        border.width: !root.active || root.bordered ? 1 : 0
        border.color: root.active ? Theme.scheme.primaryButtonBorder : Theme.scheme.primaryButtonDisabledBorder
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.scheme.filledButtonPressed
            opacity: root.active && root.pressed ? 0.35 : 0
        }
    }

    FocusRing { shown: root.visualFocus; controlRadius: 32 }
}
