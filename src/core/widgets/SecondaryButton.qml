import QtQuick
import QtQuick.Templates as T
import Halvix

// The outlined second-choice button; disabled without `whenPressed`.
T.Button {
    id: root

    property string label
    property var whenPressed: null
    property string iconPath
    property color iconColor: "transparent"
    property bool iconUseThemeColor: false
    property bool tall: true

    readonly property bool active: enabled && typeof whenPressed === "function"

    objectName: "secondaryButton"
    hoverEnabled: true
    leftPadding: 40
    rightPadding: 40
    topPadding: 12 * Theme.heightCap
    bottomPadding: 12 * Theme.heightCap
    implicitWidth: parent ? parent.width : 300
    implicitHeight: (tall ? 56 : 50) * Theme.heightCap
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
        textColor: Theme.scheme.secondaryButtonText
        font.family: Theme.text.primaryButtonTextStyle.family
        font.pixelSize: 16 * Theme.fontCap
        font.weight: Font.DemiBold
    }
    background: Rectangle {
        objectName: "background"
        radius: 32
        color: !root.active ? Theme.scheme.secondaryButtonDisabled
                            : root.pressed ? Theme.scheme.secondaryButtonPressed
                                           : root.hovered ? Theme.scheme.secondaryButtonHover : Theme.scheme.secondaryButton
        border.width: 1
        border.color: root.active ? Theme.scheme.secondaryButtonBorder : Theme.scheme.secondaryButtonDisabledBorder
    }

    FocusRing { shown: root.visualFocus; controlRadius: 32 }
}
