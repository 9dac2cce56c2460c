import QtQuick
import QtTest
import Halvix

Item {
    width: 390
    height: 800

    Component { id: switchComponent; SwitchButton {} }
    Component {
        id: mirroredComponent
        SwitchButton { LayoutMirroring.enabled: true }
    }

    TestCase {
        name: "SwitchButton"
        when: windowShown

        // x is a fraction of the width: the knob sits at about 0.29 when off and 0.71 when on.
        function test_clickAnywhereAsksForTheOtherValue_data() {
            return [
                { tag: "knob centre while off", value: false, x: 20 / 70, expected: true },
                { tag: "knob centre while on", value: true, x: 50 / 70, expected: false },
                { tag: "knob's own half, beside it, while off", value: false, x: 3 / 70, expected: true },
                { tag: "knob's own half, beside it, while on", value: true, x: 67 / 70, expected: false },
                { tag: "other half while off", value: false, x: 55 / 70, expected: true },
                { tag: "other half while on", value: true, x: 12 / 70, expected: false },
            ]
        }
        function test_clickAnywhereAsksForTheOtherValue(data) {
            const asked = []
            const control = createTemporaryObject(switchComponent, parent,
                                                  { value: data.value, whenChanged: function(v) { asked.push(v) } })
            mouseClick(control, data.x * control.width, control.height / 2)
            compare(asked, [data.expected])
            compare(control.value, data.value)
        }

        // In a right-to-left layout the switch is mirrored: "on" is at the left, and dragging
        // the knob to the left asks for "on".
        function test_mirroredInRightToLeft() {
            const asked = []
            const control = createTemporaryObject(mirroredComponent, parent,
                                                  { value: true, whenChanged: function(v) { asked.push(v) } })
            const knob = findChild(control, "knob")
            tryVerify(function() { return knob.x + knob.width / 2 < control.width / 2 })
            control.value = false
            tryVerify(function() { return knob.x + knob.width / 2 > control.width / 2 })
            mouseDrag(control, 50, control.height / 2, -40, 0)
            compare(asked, [true])
        }

        function test_knobClickWithASmallJitterStillToggles() {
            const asked = []
            const control = createTemporaryObject(switchComponent, parent,
                                                  { value: false, whenChanged: function(v) { asked.push(v) } })
            const knob = findChild(control, "knob")
            const cx = knob.x + knob.width / 2
            mousePress(control, cx, control.height / 2)
            mouseMove(control, cx + 2, control.height / 2 + 1)
            mouseRelease(control, cx + 2, control.height / 2 + 1)
            compare(asked, [true])
        }

        function test_releaseOutsideAsksNothing() {
            const asked = []
            const control = createTemporaryObject(switchComponent, parent,
                                                  { value: false, whenChanged: function(v) { asked.push(v) } })
            mousePress(control, 60, control.height / 2)
            mouseMove(control, 60, control.height + 40)
            mouseRelease(control, 60, control.height + 40)
            compare(asked, [])
        }

        function test_focusedSwitchTogglesFromTheKeyboard_data() {
            return [
                { tag: "space", key: Qt.Key_Space },
                { tag: "return", key: Qt.Key_Return },
                { tag: "keypad enter", key: Qt.Key_Enter },
            ]
        }
        function test_focusedSwitchTogglesFromTheKeyboard(data) {
            const asked = []
            const control = createTemporaryObject(switchComponent, parent,
                                                  { value: true, whenChanged: function(v) { asked.push(v) } })
            control.forceActiveFocus(Qt.TabFocusReason)
            verify(control.activeFocus)
            verify(findChild(control, "focusRing").visible)
            keyClick(data.key)
            compare(asked, [false])
            compare(control.value, true)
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
