import QtQuick
import QtTest
import Halvix

Item {
    width: 390
    height: 800

    Component { id: pinComponent; AppPinField {} }

    TestCase {
        name: "AppPinField"
        when: windowShown

        function test_pasteTakesExactlySixDigits_data() {
            return [
                { tag: "dashed code", clipboard: "123-456", text: "123456", completed: ["123456"] },
                { tag: "code in a sentence", clipboard: "Your code: 654 321.", text: "654321", completed: ["654321"] },
                { tag: "five digits", clipboard: "12345", text: "9", completed: [] },
                { tag: "seven digits", clipboard: "1234567", text: "9", completed: [] },
                { tag: "empty clipboard", clipboard: null, text: "9", completed: [] },
            ]
        }
        function test_pasteTakesExactlySixDigits(data) {
            if (data.clipboard === null)
                kitTest.clearClipboard()
            else
                kitTest.setClipboardText(data.clipboard)
            const completed = []
            const field = createTemporaryObject(pinComponent, parent, {
                whenCompleted: function(code) { completed.push(code) } })
            field.forceActiveFocus()
            keyClick(Qt.Key_9)
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(field.text, data.text)
            compare(completed, data.completed)
        }

        function test_metaVPastesToo() {
            kitTest.setClipboardText("111222")
            const field = createTemporaryObject(pinComponent, parent)
            field.forceActiveFocus()
            keyClick(Qt.Key_V, Qt.MetaModifier)
            compare(field.text, "111222")
        }

        function test_typingTakesDigitsAndCompletesOnTheSixth() {
            const changes = []
            const completed = []
            const field = createTemporaryObject(pinComponent, parent, {
                whenChanged: function(t) { changes.push(t) },
                whenCompleted: function(code) { completed.push(code) } })
            field.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            compare(field.text, "12")
            compare(completed, [])
            for (const key of [Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6, Qt.Key_7])
                keyClick(key)
            compare(field.text, "123456")
            compare(changes[changes.length - 1], "123456")
            compare(completed, ["123456"])
        }
    }
}
