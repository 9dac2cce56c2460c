import QtQuick
import QtTest
import Halvix

Item {
    width: 390
    height: 800

    Component { id: barComponent; AppSearchBar { width: 390; title: "Apps"; hintText: "Search" } }

    TestCase {
        name: "AppSearchBar"
        when: windowShown

        function test_searchReportsTextAndCloseClearsIt_data() {
            return [
                { tag: "typed text", typed: "fire" },
                { tag: "nothing typed", typed: "" },
            ]
        }
        function test_searchReportsTextAndCloseClearsIt(data) {
            const bar = createTemporaryObject(barComponent, parent)
            const reported = []
            bar.searchTextEdited.connect(function(t) { reported.push(t) })
            verify(findChild(bar, "searchTitle").visible)

            mouseClick(findChild(bar, "searchOpen"))
            verify(bar.searching)
            verify(findChild(bar, "searchField").activeFocus)
            for (const c of data.typed)
                keyClick(c)
            compare(bar.searchText, data.typed)
            if (data.typed.length > 0)
                compare(reported[reported.length - 1], data.typed)

            mouseClick(findChild(bar, "searchClose"))
            verify(!bar.searching)
            compare(bar.searchText, "")
            compare(reported[reported.length - 1], "")
        }
    }
}
