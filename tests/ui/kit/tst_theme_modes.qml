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
    }
}
