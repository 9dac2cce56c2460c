import QtQuick
import Halvix

// The excluded applications and the installed ones, searchable. The installed list can
// hold thousands of rows, so the whole page is one list view of it, with the excluded part
// in its header.
BaseScreen {
    id: screen

    objectName: "appsSplitTunneling.screen"
    padded: false

    SearchQuery { id: search }
    AppsSplitTunnelingModel {
        id: apps
        searchText: search.text
    }

    appBar: Component {
        AppSearchBar {
            title: qsTrId("apps_split_tunneling")
            hintText: qsTrId("search_apps")
            onSearchTextEdited: (text) => { search.text = text }
        }
    }

    AppsList {
        objectName: "appsSplitTunneling.list"
        anchors.fill: parent
        appsModel: apps
    }
}
