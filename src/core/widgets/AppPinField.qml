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
    // What a screen reader calls the field: the prompt shown above it.
    property string accessibleName: qsTrId("confirm_email_code")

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
    Accessible.name: accessibleName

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
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: root.accessibleName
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

            PinCells {
                anchors.verticalCenter: parent.verticalCenter
                spacing: (parent.width - 6 * 20) / 5
                count: root.length
                text: input.text
                inputFocused: input.activeFocus
            }
            MouseArea {
                anchors.fill: parent
                onClicked: input.forceActiveFocus()
            }
        }
    }
}
