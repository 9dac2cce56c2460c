import QtQuick
import QtQuick.Controls
import Halvix

// The catalogue: a spinner while loading, the error text, "No locations available", or one
// row per country ordered by name.
Flickable {
    id: root

    required property ServerSelectionModel selection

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
            text: I18n.tr("halvix_servers")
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
                    model: root.selection.countries
                    Column {
                        id: countryRow
                        required property int index
                        required property string country
                        required property string countryCode
                        required property bool single
                        required property string tag
                        required property string title
                        required property string subtitle
                        width: parent.width

                        DividerSpace {
                            visible: countryRow.index > 0
                            width: parent.width
                            leftPadding: 16
                            rightPadding: 16
                        }
                        // Built off the frame: a new catalogue shows at the next frame and its
                        // rows fill in, top first, over the frames after it.
                        Loader {
                            width: parent.width
                            asynchronous: true
                            sourceComponent: countryRow.single ? single : multi
                            Component {
                                id: single
                                SingleCityServerView {
                                    tag: countryRow.tag
                                    title: countryRow.title
                                    protocolName: countryRow.subtitle
                                    countryCode: countryRow.countryCode
                                    selected: root.selection.selectedServerName === countryRow.tag
                                    whenPicked: (tag) => root.selection.pickLocation(tag)
                                }
                            }
                            Component {
                                id: multi
                                CountryCityListView {
                                    country: countryRow.country
                                    countryCode: countryRow.countryCode
                                    rows: root.selection.countries
                                    row: countryRow.index
                                    whenPicked: (tag) => root.selection.pickLocation(tag)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
