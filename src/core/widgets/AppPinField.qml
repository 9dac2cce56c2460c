import QtQuick
import Halvix

// A six-digit code entry. Only digits are taken; every change calls `whenChanged` with the
// text and the sixth digit calls `whenCompleted` with the code. Ctrl+V and Meta+V paste the
// clipboard when it holds exactly six digits (other characters are dropped); any other
// clipboard leaves the field as it was.
Rectangle {
    id: root

    property string text
    property var whenChanged: null
    property var whenCompleted: null
    readonly property int length: 6

    function paste() {
        const code = KitInput.pinCodeFromClipboard()
        if (code.length !== length)
            return
        input.pasting = true
        input.text = code
        input.pasting = false
        if (typeof whenCompleted === "function")
            root.whenCompleted.call(null, code)
    }
    function forceActiveFocus() { input.forceActiveFocus() }

    objectName: "appPinField"
    implicitWidth: 358
    implicitHeight: 45 + 10
    radius: 16
    color: Theme.colors.bgElevated
    border.width: 1
    border.color: Theme.colors.borderInput
    Accessible.role: Accessible.EditableText
    Accessible.name: "Code"

    onTextChanged: if (input.text !== text) input.text = text

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 16

        AppImage {
            path: "assets/images/number.svg"
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            width: parent.width - 24 - parent.spacing
            height: parent.height

            TextInput {
                id: input
                objectName: "pinInput"
                anchors.fill: parent
                opacity: 0
                maximumLength: root.length
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeyDone
                property string previous: ""
                property bool pasting: false
                Keys.onPressed: function(event) {
                    if (event.key === Qt.Key_V && (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier))) {
                        event.accepted = true
                        root.paste()
                    }
                }
                onTextChanged: {
                    const grew = text.length > previous.length
                    previous = text
                    if (root.text !== text)
                        root.text = text
                    if (typeof root.whenChanged === "function")
                        root.whenChanged.call(null, text)
                    // A paste calls whenCompleted itself.
                    if (grew && !pasting && text.length === root.length && typeof root.whenCompleted === "function")
                        root.whenCompleted.call(null, text)
                }
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: (parent.width - 6 * 20) / 5
                Repeater {
                    model: root.length
                    Item {
                        required property int index
                        readonly property string digit: index < input.text.length ? input.text.charAt(index) : ""
                        objectName: "pinCell_" + index
                        width: 20
                        height: 45
                        AppText {
                            id: digitText
                            anchors.centerIn: parent
                            text: parent.digit
                            font: Theme.text.titleMedium
                            color: Theme.colors.textPrimary
                            onTextChanged: if (text.length > 0) grow.restart()
                            NumberAnimation on scale {
                                id: grow
                                running: false
                                from: 0.5
                                to: 1
                                duration: 100
                                easing.type: Easing.InQuad
                            }
                        }
                        Rectangle {
                            visible: parent.digit.length === 0 && !(input.activeFocus && index === input.text.length)
                            anchors.centerIn: parent
                            width: 15
                            height: 1
                            color: Theme.colors.textDisabled
                        }
                        Rectangle {
                            visible: input.activeFocus && index === Math.min(input.text.length, root.length - 1)
                                     && parent.digit.length === 0
                            anchors.centerIn: parent
                            width: 2
                            height: 20
                            color: Theme.colors.textDisabled
                        }
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: input.forceActiveFocus()
            }
        }
    }
}
