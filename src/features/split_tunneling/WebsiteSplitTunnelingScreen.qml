import QtQuick
import Halvix

// The excluded websites, searchable, under the field that adds new ones.
BaseScreen {
    id: screen

    objectName: "websiteSplitTunneling.screen"
    padded: false

    SearchQuery { id: search }
    WebsitesSplitTunnelingModel {
        id: websites
        searchText: search.text
    }

    appBar: Component {
        AppSearchBar {
            title: qsTrId("website_split_tunneling")
            hintText: qsTrId("search_websites")
            onSearchTextEdited: (text) => { search.text = text }
        }
    }

    // The field takes the focus once the page is in place.
    Timer {
        interval: 0
        running: true
        onTriggered: domainInput.focusField()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.DragOverBounds
        // Rows scrolled up never draw over the app bar nor take its presses.
        clip: true

        Column {
            id: content
            width: parent.width
            topPadding: 8

            WebsiteDomainInput {
                id: domainInput
                width: parent.width
                model: websites
            }
            Item { width: 1; height: 16 }
            DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16 }
            Item { width: 1; height: 16 }
            SectionLabel {
                objectName: "websiteSplitTunneling.count"
                text: I18n.fill(qsTrId("websites_bypassing_vpn"), [websites.count])
            }
            Item { width: 1; height: 4 }
            AppCard {
                x: 16
                width: parent.width - 32
                Column {
                    width: parent.width
                    Repeater {
                        model: websites.domains
                        Column {
                            id: entry
                            required property string modelData
                            required property int index
                            width: parent.width
                            DividerSpace { width: parent.width; visible: entry.index > 0 }
                            WebsiteRow {
                                width: parent.width
                                domain: entry.modelData
                                // The row goes with the focus it held; the field takes it over.
                                whenRemoved: () => { websites.remove(entry.modelData); domainInput.focusField() }
                            }
                        }
                    }
                    AppText {
                        objectName: "websiteSplitTunneling.empty"
                        visible: websites.domains.length === 0
                        width: parent.width
                        padding: 16
                        text: qsTrId("no_websites_selected")
                        font: Theme.text.bodyLarge
                        color: Theme.colors.textPrimary
                    }
                }
            }
            Item { width: 1; height: 24 }
        }
    }
}
