import QtQuick
import QtTest
import Halvix

Item {
    width: 390
    height: 800

    Component { id: switchComponent; SwitchButton {} }

    TestCase {
        name: "SwitchButton"
        when: windowShown

        function test_asksButNeverChangesItself_data() {
            return [
                { tag: "tap knob while off", value: false, x: 20, expected: true },
                { tag: "tap knob while on", value: true, x: 50, expected: false },
                { tag: "tap on side while off", value: false, x: 55, expected: true },
                { tag: "tap off side while on", value: true, x: 12, expected: false },
            ]
        }
        function test_asksButNeverChangesItself(data) {
            const asked = []
            const control = createTemporaryObject(switchComponent, parent,
                                                  { value: data.value, whenChanged: function(v) { asked.push(v) } })
            mouseClick(control, data.x, control.height / 2)
            compare(asked, [data.expected])
            compare(control.value, data.value)
        }

        function test_dragToOtherSideAsksForIt() {
            const asked = []
            const control = createTemporaryObject(switchComponent, parent,
                                                  { value: false, whenChanged: function(v) { asked.push(v) } })
            mouseDrag(control, 20, control.height / 2, 40, 0)
            compare(asked, [true])
            compare(control.value, false)
        }

        function test_withoutCallbackIsDisabled() {
            const control = createTemporaryObject(switchComponent, parent, { value: true })
            verify(!control.enabled)
            mouseClick(control, 20, control.height / 2)
            compare(control.value, true)
        }

        function test_activeColourFollowsTheme() {
            const control = createTemporaryObject(switchComponent, parent, { value: true })
            Theme.mode = "dark"
            verify(Qt.colorEqual(control.background.color, "#006e2b"))
            Theme.mode = "light"
            verify(Qt.colorEqual(control.background.color, "#3da360"))
            control.value = false
            verify(Qt.colorEqual(control.background.color, "#616569"))
        }
    }
}
