import QtQuick
import Halvix

// One country of the catalogue, a delegate of CountryRowList: a single location, or a
// country that opens onto its cities. The row is built off the frame, so a new catalogue
// shows at the next frame and its rows fill in, top first, over the frames after it. The
// loaded view reads its values from here.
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

    width: parent ? parent.width : 0

    function pick(tag: string) {
        if (countryRow.list)
            countryRow.list.selection.pickLocation(tag)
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
        asynchronous: true
        source: countryRow.single ? "SingleCityServerView.qml" : "CountryCityListView.qml"
    }
    // A catalogue that changes the countries drops every row: a view still being built stops
    // first, rather than its building running on into a row that is gone.
    Connections {
        target: countryRow.list ? countryRow.list.selection.countries : null
        function onModelAboutToBeReset() { view.active = false }
    }
}
