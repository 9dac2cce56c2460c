import QtQuick
import QtQuick.Templates as T
import Halvix

// A text button: one line, underlined by default; disabled without `whenPressed`.
T.Button {
    id: root

    property string label
    property var whenPressed: null
    property color color: Theme.colors.textLink
    property real fontSize: 0
    property bool underline: true

    objectName: "appTextButton"
    enabled: typeof whenPressed === "function"
    hoverEnabled: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    implicitWidth: leftPadding + rightPadding + contentItem.implicitWidth
    implicitHeight: Math.max(32, contentItem.implicitHeight)
    Accessible.role: Accessible.Button
    Accessible.name: label
    // The keyboard focus outline; a button on a surface of fixed colour gives its own.
    property color focusRingColor: Theme.scheme.focusRing

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: root.whenPressed.call(null)

    contentItem: AppText {
        text: root.label
        font.family: Theme.text.titleMedium.family
        font.weight: Font.DemiBold
        font.pixelSize: root.fontSize > 0 ? root.fontSize * Theme.fontCap : 16
        font.underline: root.underline
        color: root.color
        opacity: root.enabled ? 1 : 0.5
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 8
        color: root.pressed || root.hovered ? Theme.scheme.hover : "transparent"
    }

    FocusRing { shown: root.visualFocus; controlRadius: 8; ringColor: root.focusRingColor }
}
