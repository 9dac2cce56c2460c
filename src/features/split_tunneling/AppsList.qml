import QtQuick
import Halvix

// The applications page's list: the installed applications as rows (they can be thousands,
// so the view reuses them), with the excluded ones and the list's buttons in its header.
ListView {
    id: list

    property AppsSplitTunnelingModel appsModel: null

    // Until the user scrolls, the page stays at its top while the header grows (the excluded
    // rows, then the installed list replacing the loading card).
    property bool movedByUser: false
    function keepAtTop() {
        if (!movedByUser)
            positionViewAtBeginning()
    }

    boundsBehavior: Flickable.DragOverBounds
    model: list.appsModel ? list.appsModel.installed : null
    reuseItems: true
    activeFocusOnTab: true
    // Rows scrolled up never draw over the app bar nor take its presses.
    clip: true
    onMovementStarted: movedByUser = true
    onCountChanged: keepAtTop()
    // Every new list (a search keystroke, a toggle) shows the page from its top.
    Connections {
        target: list.model
        function onReplaced() { if (!list.atYBeginning) list.positionViewAtBeginning() }
    }

    header: Column {
        id: head
        // Made by the list into its content item.
        readonly property AppsList view: parent && parent.parent ? parent.parent as AppsList : null
        readonly property AppsSplitTunnelingModel apps: view ? view.appsModel : null
        readonly property int excludedCount: apps ? apps.excludedCount : 0
        readonly property int installedCount: apps ? apps.installed.count : 0
        width: view ? view.width : 0
        topPadding: 8
        onHeightChanged: if (view) view.keepAtTop()

        SectionLabel {
            objectName: "appsSplitTunneling.excludedLabel"
            text: I18n.fill(qsTrId("apps_bypassing_vpn"), [head.excludedCount])
        }
        Item { width: 1; height: 4 }
        AppCard {
            x: 16
            width: parent.width - 32
            visible: head.excludedCount === 0
            AppTile {
                width: parent.width
                label: qsTrId("no_apps_selected")
            }
        }
        AppCard {
            x: 16
            width: parent.width - 32
            visible: head.excludedCount > 0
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
                        whenPressed: () => head.apps.deselectAll()
                    }
                }
                Repeater {
                    model: head.apps ? head.apps.excluded : null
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
                            whenToggled: () => head.apps.toggle(excludedRow.bundleId)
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
            visible: head.apps !== null && head.apps.installedEmpty
            LoadingIndicator {
                anchors.centerIn: parent
                width: 40
                height: 40
            }
        }
        AppCard {
            x: 16
            width: parent.width - 32
            visible: head.apps !== null && !head.apps.installedEmpty && head.installedCount === 0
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
            visible: head.installedCount > 0
            AppTextButton {
                objectName: "appsSplitTunneling.selectAll"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                label: qsTrId("select_all")
                fontSize: 14
                whenPressed: () => head.apps.selectAll()
            }
        }
    }

    delegate: CardSlice {
        id: installedRow
        required property string name
        required property string bundleId
        required property string iconSource
        required property int index
        readonly property AppsList view: ListView.view as AppsList
        x: 16
        width: view ? view.width - 32 : 0
        height: row.implicitHeight + 1
        roundBottom: view !== null && view.appsModel !== null && index === view.appsModel.installed.count - 1
        DividerSpace { width: parent.width }
        AppRow {
            id: row
            y: 1
            width: parent.width
            name: installedRow.name
            bundleId: installedRow.bundleId
            iconSource: installedRow.iconSource
            excluded: false
            whenToggled: () => installedRow.view.appsModel.toggle(installedRow.bundleId)
        }
    }

    footer: Item { width: 1; height: 24 }
}
