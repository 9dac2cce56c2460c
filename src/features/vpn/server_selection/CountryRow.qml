import QtQuick
import Halvix

// One country of the catalogue, a delegate of CountryRowList: a single location, or a
// country that opens onto its cities. Only rows near the view are built, off the frame, top
// first; a row, once built, stays. Until then a stand-in of the same height holds its place,
// its name and its place in the Tab order. The loaded view reads its values from here.
Column {
    id: countryRow

    required property int index
    required property string country
    required property string countryCode
    required property bool single
    required property string tag
    required property string title
    required property string subtitle
    // The repeater places its rows in the list itself.
    readonly property CatalogueColumn list: parent as CatalogueColumn
    // A row made before the list has placed it lies at the top of the list, where it is not.
    readonly property bool placed: index === 0 || y > 0
    readonly property bool near: placed && list !== null && y + height >= list.nearTop && y <= list.nearBottom

    // The tile of the row's view, which the view reports once built.
    property AppTile tile: null

    width: parent ? parent.width : 0

    onNearChanged: if (near) view.active = true
    Component.onCompleted: if (near) view.active = true

    function pick(tag: string) {
        if (countryRow.list)
            countryRow.list.selection.pickLocation(tag)
    }

    // Builds the row's view at once, if it is not yet, for its tile.
    function build(): AppTile {
        view.asynchronous = false
        view.active = true
        return countryRow.tile
    }

    DividerSpace {
        visible: countryRow.index > 0
        width: parent.width
        leftPadding: 16
        rightPadding: 16
    }
    Loader {
        id: view
        width: parent.width
        active: false
        asynchronous: true
        source: countryRow.single ? "SingleCityServerView.qml" : "CountryCityListView.qml"
    }
    Item {
        id: standIn
        visible: view.status !== Loader.Ready
        width: parent.width
        height: countryRow.single && countryRow.subtitle.length > 0 ? Theme.tileHeightWithSubtitle : Theme.tileHeight
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: countryRow.single ? countryRow.title : countryRow.country
        Accessible.onPressAction: {
            const tile = countryRow.build()
            if (tile)
                tile.clicked()
        }
        // The keyboard reached a row not built yet: it goes on to the row's tile.
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            const tile = countryRow.build()
            if (tile)
                tile.forceActiveFocus(Qt.TabFocusReason)
        }
    }
    // A catalogue that changes the countries drops every row: a view still being built stops
    // first, rather than its building running on into a row that is gone.
    Connections {
        target: countryRow.list ? countryRow.list.selection.countries : null
        function onModelAboutToBeReset() { view.active = false }
    }
}
