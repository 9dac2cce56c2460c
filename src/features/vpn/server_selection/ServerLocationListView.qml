import QtQuick
import QtQuick.Controls
import Halvix

// The catalogue: a spinner while loading, the error text, "No locations available", or one
// row per country ordered by name.
Flickable {
    id: root

    required property ServerSelectionModel selection

    function entries(countries) {
        return countries.map((country) => ({ country: country, selection: root.selection }))
    }

    objectName: "serverSelection.catalogue"
    contentHeight: content.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        width: root.width
        bottomPadding: 16

        HeaderText {
            x: 16
            text: qsTrId("halvix_servers")
        }
        AppCard {
            x: 16
            width: parent.width - 32

            Column {
                width: parent.width

                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.selection.catalogueState === "loading"
                }
                AppText {
                    objectName: "serverSelection.catalogueMessage"
                    width: parent.width
                    padding: 16
                    visible: root.selection.catalogueState === "error" || root.selection.catalogueState === "empty"
                    horizontalAlignment: Text.AlignHCenter
                    text: root.selection.catalogueState === "error" ? root.selection.catalogueError : "No locations available"
                }
                Repeater {
                    // Each entry carries the selection model too: the rows reach it through
                    // their own model data.
                    model: root.entries(root.selection.countries)
                    Column {
                        id: countryRow
                        required property var modelData
                        required property int index
                        width: parent.width

                        DividerSpace {
                            visible: countryRow.index > 0
                            width: parent.width
                            leftPadding: 16
                            rightPadding: 16
                        }
                        // One of the two is made: a single location, or a country with cities.
                        Repeater {
                            model: countryRow.modelData.country.single ? [countryRow.modelData] : []
                            SingleCityServerView {
                                required property var modelData
                                width: parent ? parent.width : 0
                                country: modelData.country
                                selected: modelData.selection.selectedServerName === modelData.country.tag
                                whenPicked: (tag) => modelData.selection.pickLocation(tag)
                            }
                        }
                        Repeater {
                            model: countryRow.modelData.country.single ? [] : [countryRow.modelData]
                            CountryCityListView {
                                required property var modelData
                                width: parent ? parent.width : 0
                                country: modelData.country
                                whenPicked: (tag) => modelData.selection.pickLocation(tag)
                            }
                        }
                    }
                }
            }
        }
    }
}
