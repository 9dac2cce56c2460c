import QtQuick
import QtTest
import Halvix

Item {
    width: 390
    height: 800

    Component { id: tileComponent; AppTile { width: 358; label: "Row" } }
    Component { id: subtitleText; AppText { text: "details" } }
    Component { id: statusComponent; VPNStatusIndicator {} }
    Component { id: wideText; AppText { width: 300 } }
    Component { id: radioList; RadioListView { width: 358; items: ["a", "b", "c"] } }

    TestCase {
        name: "TilesAndImages"
        when: windowShown

        function test_tileMinimumHeight_data() {
            return [
                { tag: "plain", props: {}, min: 56 },
                { tag: "subtitle", props: { subtitle: subtitleText }, min: 72 },
                { tag: "subtitle with minHeight 40", props: { subtitle: subtitleText, minHeight: 40 }, min: 40 },
            ]
        }
        function test_tileMinimumHeight(data) {
            const tile = createTemporaryObject(tileComponent, parent, data.props)
            verify(tile.height >= data.min, tile.height)
            if (data.props.minHeight !== undefined)
                verify(tile.height < 72, tile.height)
        }

        function test_tileLeadingPart_data() {
            return [
                { tag: "svg path", icon: "assets/images/account_circle.svg", shown: true },
                { tag: "glyph", icon: "★", shown: true },
                { tag: "number", icon: 42, shown: false },
                { tag: "object", icon: ({ a: 1 }), shown: false },
                { tag: "none", icon: null, shown: false },
            ]
        }
        function test_tileLeadingPart(data) {
            const tile = createTemporaryObject(tileComponent, parent, { leadingIcon: data.icon })
            compare(findChild(tile, "tileLeading").visible, data.shown)
        }

        function test_tileAccessibility() {
            const tile = createTemporaryObject(tileComponent, parent, { selected: true })
            compare(tile.Accessible.name, "Row")
            // Fixed from the start: a screen reader never hears of a later role change.
            compare(tile.Accessible.role, Accessible.Button)
            tile.whenPressed = function() {}
            compare(tile.Accessible.role, Accessible.Button)
        }

        // A text starts where the layout starts, whatever script it is written in: a Latin
        // server name in a right-to-left layout sits on the right, next to its flag.
        function test_textFollowsTheLayoutDirection_data() {
            return [
                { tag: "latin, left-to-right", text: "Austria - Vienna", mirrored: false, align: Text.AlignLeft },
                { tag: "latin, right-to-left", text: "Austria - Vienna", mirrored: true, align: Text.AlignRight },
                { tag: "persian, right-to-left", text: "\u0645\u06a9\u0627\u0646", mirrored: true, align: Text.AlignRight },
                { tag: "persian, left-to-right", text: "\u0645\u06a9\u0627\u0646", mirrored: false, align: Text.AlignLeft },
            ]
        }
        function test_textFollowsTheLayoutDirection(data) {
            const label = createTemporaryObject(wideText, parent, { text: data.text })
            label.LayoutMirroring.enabled = data.mirrored
            compare(label.effectiveHorizontalAlignment, data.align)
        }

        function test_statusImage_data() {
            return [
                { tag: "connected", status: 0, path: "assets/images/vpn_connected.svg", tinted: false },
                { tag: "disconnected", status: 1, path: "assets/images/vpn_disconnected.svg", tinted: true },
                { tag: "connecting", status: 2, path: "assets/images/vpn_connecting.svg", tinted: false },
                { tag: "disconnecting", status: 3, path: "assets/images/vpn_connecting.svg", tinted: false },
                { tag: "error", status: 4, path: "assets/images/vpn_connecting.svg", tinted: false },
                { tag: "error by name", status: "VPNStatus.error", path: "assets/images/vpn_connecting.svg", tinted: false },
            ]
        }
        function test_statusImage(data) {
            const indicator = createTemporaryObject(statusComponent, parent, { status: data.status })
            compare(indicator.path, data.path)
            compare(indicator.effectiveTint.a > 0, data.tinted)
            if (data.tinted)
                verify(Qt.colorEqual(indicator.effectiveTint, "#dedfdf"))
            tryCompare(indicator, "imageStatus", Image.Ready)
        }

        function test_radioListShowsOnlyTheSelectedItem_data() {
            return [
                { tag: "nothing selected", selected: null, on: [false, false, false] },
                { tag: "b selected", selected: "b", on: [false, true, false] },
            ]
        }
        function test_radioListShowsOnlyTheSelectedItem(data) {
            const chosen = []
            const list = createTemporaryObject(radioList, parent, {
                selected: data.selected, whenChanged: function(v) { chosen.push(v) } })
            for (let i = 0; i < 3; ++i) {
                const row = findChild(list, "radioTile_" + i)
                compare(findChild(row, "appRadioButton").on, data.on[i])
                verify(!row.highlighted)
            }
            mouseClick(findChild(list, "radioTile_2"))
            compare(chosen, ["c"])
            compare(list.selected, data.selected)
        }
    }
}
