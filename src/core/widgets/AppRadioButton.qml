import QtQuick
import QtQuick.Templates as T
import Halvix

// A radio control, on when `value` equals `groupValue`. Choosing it calls `whenChanged`
// with `value`; it never turns itself on.
// A checkable radio button underneath, so that screen readers meet it as one, checked or not,
// from the start: Qt's controls report their own checked state when a screen reader connects.
// A click that moved that state is undone at once; only `groupValue` moves it.
T.RadioButton {
    id: root

    property var value
    property var groupValue
    property var whenChanged: null
    // What a screen reader calls it: the text shown beside it (its value's text by default).
    property string label: String(value)
    readonly property bool on: groupValue !== undefined && groupValue !== null && value === groupValue
    property real boxSize: 24 * Theme.fontCap

    objectName: "appRadioButton"
    enabled: typeof whenChanged === "function"
    hoverEnabled: true
    checkable: true
    checked: on
    autoExclusive: false
    onToggled: checked = Qt.binding(() => root.on)
    text: label
    implicitWidth: boxSize
    implicitHeight: boxSize
    Accessible.role: Accessible.RadioButton
    Accessible.checked: on
    Accessible.name: label

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Accessible.onToggleAction: if (root.enabled) root.clicked()

    onClicked: root.whenChanged.call(null, value)

    indicator: null
    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: root.boxSize * 0.84
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: root.on ? Theme.colors.textLink : Theme.scheme.radioFill
            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: width
                radius: width / 2
                color: Theme.colors.textLink
                visible: root.on
            }
        }
    }
    background: Rectangle {
        anchors.centerIn: parent
        width: 20
        height: 20
        radius: 10
        color: Theme.scheme.hover
        visible: root.hovered || root.pressed
    }

    FocusRing { shown: root.visualFocus; controlRadius: root.width / 2 }
}
