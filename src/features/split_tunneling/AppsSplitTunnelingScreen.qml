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

    ListView {
        id: list

        objectName: "appsSplitTunneling.list"
        anchors.fill: parent
        boundsBehavior: Flickable.DragOverBounds
        model: apps.installed
        reuseItems: true
        activeFocusOnTab: true

        header: Column {
            width: list.width
            topPadding: 8

            SectionLabel {
                objectName: "appsSplitTunneling.excludedLabel"
                text: I18n.fill(qsTrId("apps_bypassing_vpn"), [apps.excludedCount])
            }
            Item { width: 1; height: 4 }
            AppCard {
                x: 16
                width: parent.width - 32
                visible: apps.excludedCount === 0
                AppTile {
                    width: parent.width
                    label: qsTrId("no_apps_selected")
                }
            }
            AppCard {
                x: 16
                width: parent.width - 32
                visible: apps.excludedCount > 0
                Column {
                    width: parent.width
                    Item {
                        width: parent.width
                        height: 40
                        AppTextButton {
                            objectName: "appsSplitTunneling.deselectAll"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            label: qsTrId("deselect_all")
                            fontSize: 14
                            whenPressed: () => apps.deselectAll()
                        }
                    }
                    Repeater {
                        model: apps.excluded
                        Column {
                            id: excludedRow
                            required property string name
                            required property string bundleId
                            required property string iconSource
                            width: parent.width
                            DividerSpace { width: parent.width }
                            AppRow {
                                width: parent.width
                                name: excludedRow.name
                                bundleId: excludedRow.bundleId
                                iconSource: excludedRow.iconSource
                                excluded: true
                                whenToggled: () => apps.toggle(excludedRow.bundleId)
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
            SectionLabel { text: qsTrId("installed_apps") }
            Item { width: 1; height: 4 }
            AppCard {
                objectName: "appsSplitTunneling.loading"
                x: 16
                width: parent.width - 32
                height: 48 + 48 + 40
                visible: apps.installedEmpty
                LoadingIndicator {
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                }
            }
            AppCard {
                x: 16
                width: parent.width - 32
                visible: !apps.installedEmpty && apps.installed.count === 0
                AppTile {
                    width: parent.width
                    minHeight: 40
                    label: qsTrId("no_apps_selected")
                }
            }
            CardSlice {
                x: 16
                width: parent.width - 32
                height: 40
                roundTop: true
                visible: apps.installed.count > 0
                AppTextButton {
                    objectName: "appsSplitTunneling.selectAll"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    label: qsTrId("select_all")
                    fontSize: 14
                    whenPressed: () => apps.selectAll()
                }
            }
        }

        delegate: CardSlice {
            id: installedRow
            required property string name
            required property string bundleId
            required property string iconSource
            required property int index
            x: 16
            width: list.width - 32
            height: row.implicitHeight + 1
            roundBottom: index === apps.installed.count - 1
            DividerSpace { width: parent.width }
            AppRow {
                id: row
                y: 1
                width: parent.width
                name: installedRow.name
                bundleId: installedRow.bundleId
                iconSource: installedRow.iconSource
                excluded: false
                whenToggled: () => apps.toggle(installedRow.bundleId)
            }
        }

        footer: Item { width: 1; height: 24 }
    }
}
