import QtQuick
import QtTest
import Halvix

Item {
    id: root
    width: 390
    height: 800

    TestCase {
        name: "ThemeModes"
        when: windowShown

        function cleanup() { Theme.mode = "system"; kitTest.setSystemDark(false) }

        function test_tokensFollowTheBrightnessInForce_data() {
            return [
                { tag: "light", mode: "light", systemDark: true, text: "#1b1c1d", snack: "#00353d" },
                { tag: "dark", mode: "dark", systemDark: false, text: "#edefef", snack: "#d6f6fa" },
                { tag: "system light", mode: "system", systemDark: false, text: "#1b1c1d", snack: "#00353d" },
                { tag: "system dark", mode: "system", systemDark: true, text: "#edefef", snack: "#d6f6fa" },
                { tag: "unknown mode follows the desktop", mode: "sepia", systemDark: true, text: "#edefef", snack: "#d6f6fa" },
            ]
        }
        function test_tokensFollowTheBrightnessInForce(data) {
            kitTest.setSystemDark(data.systemDark)
            Theme.mode = data.mode
            verify(Qt.colorEqual(Theme.colors.textPrimary, data.text))
            verify(Qt.colorEqual(Theme.colors.bgSnackbar, data.snack))
        }

        function test_busyOverlayAndSnackBar() {
            const host = createTemporaryQmlObject("import QtQuick; import Halvix; Item { width: 390; height: 800; SnackBarHost { objectName: 's' } BusyOverlay { objectName: 'b' } }", root)
            const snack = findChild(host, "s")
            snack.showSnackBarError("Failed")
            verify(snack.shown)
            verify(snack.currentIsError)
            compare(snack.duration, 5000)
            const overlay = findChild(host, "b")
            verify(!overlay.visible)
            overlay.shown = true
            verify(overlay.visible)
            compare(overlay.width, 390)
            compare(overlay.height, 800)
        }

        function test_busyOverlayTakesMouseAndKeys() {
            const host = createTemporaryQmlObject("import QtQuick; import Halvix; Item { width: 390; height: 800; "
                + "property int presses: 0; "
                + "PrimaryButton { objectName: 'button'; width: 390; label: 'Go'; whenPressed: function() { parent.presses++ } } "
                + "AppTextField { objectName: 'field'; y: 100 } "
                + "BusyOverlay { objectName: 'overlay' } }", root)
            const field = findChild(host, "field")
            const overlay = findChild(host, "overlay")
            field.forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(field.text, "a")

            overlay.shown = true
            mouseClick(findChild(host, "button"))
            compare(host.presses, 0)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(field.text, "a")

            overlay.shown = false
            verify(field.activeFocusInside)
            mouseClick(findChild(host, "button"))
            compare(host.presses, 1)
        }
    }
}
