import QtQuick
import QtTest
import Halvix

Item {
    width: 390
    height: 800

    Component {
        id: fieldComponent
        AppTextField {
            width: 358
            validator: function(t) { return t.length < 3 ? "Too short" : "" }
        }
    }

    TestCase {
        name: "AppTextField"
        when: windowShown

        function test_validatesOnInteraction_data() {
            return [
                { tag: "on user interaction", mode: "onUserInteraction", before: "", typed: "ab", after: "Too short" },
                { tag: "valid after typing", mode: "onUserInteraction", before: "", typed: "abcd", after: "" },
                { tag: "always", mode: "always", before: "Too short", typed: "ab", after: "Too short" },
                { tag: "disabled", mode: "disabled", before: "", typed: "ab", after: "" },
            ]
        }
        function test_validatesOnInteraction(data) {
            const field = createTemporaryObject(fieldComponent, parent, { autovalidateMode: data.mode })
            compare(field.errorText, data.before)
            field.forceActiveFocus()
            for (const c of data.typed)
                keyClick(c)
            compare(field.text, data.typed)
            compare(field.errorText, data.after)
            compare(findChild(field, "errorText").visible, data.after.length > 0)
        }

        function test_validateShowsTheErrorOnDemand() {
            const field = createTemporaryObject(fieldComponent, parent)
            verify(!field.validate())
            compare(field.errorText, "Too short")
        }

        function test_tapCallbackMakesItReadOnly() {
            let taps = 0
            const field = createTemporaryObject(fieldComponent, parent, { text: "x", whenTapped: function() { ++taps } })
            mouseClick(findChild(field, "fieldBox"))
            compare(taps, 1)
            field.forceActiveFocus()
            keyClick(Qt.Key_Y)
            compare(field.text, "x")
        }

        function test_obscuredTextDoesNotAutocorrect() {
            const field = createTemporaryObject(fieldComponent, parent, { obscureText: true })
            verify(!field.autocorrect)
            compare(findChild(field, "input").echoMode, TextInput.Password)
        }
    }
}
