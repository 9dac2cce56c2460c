import QtQuick
import QtTest
import Halvix

Item {
    width: 390
    height: 800

    Component { id: primary; PrimaryButton { width: 300; label: "Go" } }
    Component { id: secondary; SecondaryButton { width: 300; label: "Go" } }
    Component { id: textButton; AppTextButton { label: "Go" } }
    Component { id: iconButton; AppIconButton { iconPath: "assets/images/copy.svg" } }
    Component { id: platform; PlatformCard { iconPath: "assets/images/linux.svg" } }
    Component { id: tile; AppTile { width: 300; label: "Row" } }
    Component { id: setting; SettingTile { width: 300; label: "Row"; value: "v" } }
    Component { id: back; BackButton {} }
    Component { id: mirroredBack; BackButton { LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true } }
    Component { id: mirroredSearchBar; AppSearchBar { width: 390; title: "Apps"; LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true } }
    Component {
        id: dropdown
        AppDropdown { width: 300; items: [{ value: 1, text: "One" }, { value: 2, text: "Two" }]; value: 1 }
    }

    SignalSpy { id: popSpy; target: KitNavigation; signalName: "popRequested" }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() { Theme.mode = "light" }

        // A back arrow points the way back: to the right in a right-to-left layout.
        function test_backArrowsMirrorInRightToLeft_data() {
            return [
                { tag: "BackButton", component: mirroredBack, plain: back },
                { tag: "AppSearchBar", component: mirroredSearchBar, plain: null },
            ]
        }
        function test_backArrowsMirrorInRightToLeft(data) {
            const control = createTemporaryObject(data.component, parent)
            const arrow = findImage(control, "assets/images/arrow_back.svg")
            verify(arrow !== null)
            verify(arrow.mirror)
            if (data.plain) {
                const plain = createTemporaryObject(data.plain, parent)
                verify(!findImage(plain, "assets/images/arrow_back.svg").mirror)
            }
        }
        // The Image drawing the icon at `path`, anywhere under `item`.
        function findImage(item, path) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.path === path && child.children.length > 0 && child.children[0].mirror !== undefined)
                    return child.children[0]
                const inner = findImage(child, path)
                if (inner)
                    return inner
            }
            if (item.contentItem && item.contentItem !== item && item.contentItem.path === path)
                return item.contentItem.children[0]
            return null
        }

        function test_withoutCallbackNothingHappens_data() {
            return [
                { tag: "PrimaryButton", component: primary, callback: "whenPressed" },
                { tag: "SecondaryButton", component: secondary, callback: "whenPressed" },
                { tag: "AppTextButton", component: textButton, callback: "whenPressed" },
                { tag: "AppIconButton", component: iconButton, callback: "whenPressed" },
                { tag: "PlatformCard", component: platform, callback: "whenPressed" },
                { tag: "AppTile", component: tile, callback: "whenPressed" },
                { tag: "SettingTile", component: setting, callback: "whenTapped" },
            ]
        }
        function test_withoutCallbackNothingHappens(data) {
            const control = createTemporaryObject(data.component, parent)
            const usable = function() {
                return control.active !== undefined ? control.active
                     : control.tappable !== undefined ? control.tappable : control.enabled
            }
            verify(!usable())
            mouseClick(control)
            // Give it a callback: now it is enabled and the same click reaches it.
            let calls = 0
            control[data.callback] = function() { ++calls }
            verify(usable())
            mouseClick(control)
            compare(calls, 1)
        }

        function test_backButtonAsksTheRouterToPop() {
            popSpy.clear()
            const button = createTemporaryObject(back, parent)
            mouseClick(button)
            compare(popSpy.count, 1)
        }

        function test_dropdownReportsTheChoiceAndShowsOnlyTheGivenValue() {
            const chosen = []
            const control = createTemporaryObject(dropdown, parent, { whenChanged: function(v) { chosen.push(v) } })
            const combo = findChild(control, "dropdownButton")
            compare(combo.displayText, "One")
            combo.activated(1)
            compare(chosen, [2])
            compare(combo.displayText, "One")
            control.value = 2
            compare(combo.displayText, "Two")
        }

        function test_primaryButtonStates_data() {
            return [
                { tag: "light", mode: "light", disabledBg: "#edefef", disabledBorder: "#bfbfbf", idleBg: "#012d2d", hoverBg: "#004d57" },
                { tag: "dark", mode: "dark", disabledBg: "#616569", disabledBorder: "#a2a2a2", idleBg: "#008394", hoverBg: "#009eb2" },
            ]
        }
        function test_primaryButtonStates(data) {
            Theme.mode = data.mode
            let calls = 0
            const button = createTemporaryObject(primary, parent, { enabled: false, whenPressed: function() { ++calls } })
            mouseClick(button)
            compare(calls, 0)
            verify(Qt.colorEqual(button.background.color, data.disabledBg))
            compare(button.background.border.width, 1)
            verify(Qt.colorEqual(button.background.border.color, data.disabledBorder))
            verify(Qt.colorEqual(button.currentForeground, "#a2a2a2"))

            button.enabled = true
            verify(Qt.colorEqual(button.background.color, data.idleBg))
            compare(button.background.border.width, 0)
            mouseMove(button, 10, 10)
            tryVerify(function() { return button.hovered })
            verify(Qt.colorEqual(button.background.color, data.hoverBg))
            button.backgroundColor = "#f0fdff"
            verify(Qt.colorEqual(button.background.color, "#d6f6fa"))
            mouseClick(button)
            compare(calls, 1)
        }
    }
}
