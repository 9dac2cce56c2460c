import QtQuick
import QtQuick.Templates as T
import Halvix

// Where the user chooses the exit location: Smart Location, a place of the catalogue, or a
// private server. Every pick connects at once and returns to the home screen; the model
// decides when each pick is stored.
BaseScreen {
    id: screen

    objectName: "serverSelection.screen"
    padded: false

    property int tab: 0

    // Its rows, flags and texts filled caches the home screen does not need.
    Component.onDestruction: PageMemory.pageClosed()

    function openOptions() {
        AppDialog.showAppBottomSheet(qsTrId("private_server_options"), Qt.resolvedUrl("PrivateServerOptionsSheet.qml"),
                                     0.4, { hasPrivateServers: selection.hasPrivateServers })
    }

    ServerSelectionModel {
        id: selection
        // Leave after the model's own call has returned.
        onPopToRoot: popLater.restart()
    }
    Timer {
        id: popLater
        interval: 0
        onTriggered: { while (AppRouter.depth > 1 && AppRouter.pop()) {} }
    }

    // Servers set up or joined meanwhile show when the screen is on top again.
    Connections {
        target: AppRouter
        function onDepthChanged() {
            if (AppRouter.topRouteName === "ServerSelection")
                selection.reloadPrivateServers()
        }
    }

    appBar: Component {
        CustomAppBar {
            titleText: qsTrId("server_selection")
            actions: [
                T.AbstractButton {
                    id: moreButton
                    // In the app bar, which the screen's loader holds.
                    readonly property Item bar: parent ? parent.parent : null
                    readonly property ServerSelectionScreen page: bar && bar.parent && bar.parent.parent
                                                                  ? bar.parent.parent as ServerSelectionScreen : null
                    objectName: "serverSelection.more"
                    implicitWidth: 48
                    implicitHeight: 48
                    Accessible.name: qsTrId("private_server_options")
                    Accessible.onPressAction: moreButton.clicked()
                    onClicked: if (page) page.openOptions()
                    contentItem: AppText {
                        text: "\u22EE"
                        font.pixelSize: 24
                        color: Theme.scheme.icon
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            ]
        }
    }

    Column {
        id: header
        width: parent.width
        topPadding: 8

        HeaderText {
            x: 16
            text: qsTrId("smart_location")
        }
        AppCard {
            x: 16
            width: parent.width - 32
            AppTile {
                objectName: "serverSelection.smartLocation"
                width: parent.width
                label: qsTrId(selection.smartLabel)
                id: smartTile
                leadingIcon: selection.smartCountryCode.length > 0 ? null : "assets/images/location.svg"
                leadingPart: selection.smartCountryCode.length > 0 ? smartFlag : null
                subtitlePart: selection.smartSubtitle.length > 0 ? smartSubtitle : null
                trailing: Component {
                    AppImage { path: "assets/images/bolt.svg"; color: Theme.colors.statusWarningBgDot; width: 24; height: 24 }
                }
                whenPressed: () => selection.pickSmartLocation()
                Flag {
                    id: smartFlag
                    visible: smartTile.leadingPart === smartFlag
                    countryCode: selection.smartCountryCode
                }
                AppText {
                    id: smartSubtitle
                    visible: smartTile.subtitlePart === smartSubtitle
                    text: selection.smartSubtitle
                    font: Theme.text.labelLarge
                    color: Theme.colors.textSecondary
                }
            }
        }
        Item { width: 1; height: 8 }
        AppText {
            x: 16
            width: parent.width - 32
            text: qsTrId("automatically_chooses_fastest_location")
            color: Theme.colors.textSecondary
            font: Theme.text.bodyMedium
        }
        Item { width: 1; height: 24 }

        // Tabs only when a private server is stored.
        Column {
            visible: selection.hasPrivateServers
            width: parent.width
            PillTabs {
                objectName: "serverSelection.tabs"
                x: 16
                keys: ["halvix_servers", "private_servers"]
                namePrefix: "serverSelection.tab."
                current: screen.tab
                onChosen: (index) => screen.tab = index
            }
            Item { width: 1; height: 8 }
            DividerSpace { width: parent.width }
            Item { width: 1; height: 16 }
        }
    }

    Item {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        ServerLocationListView {
            anchors.fill: parent
            visible: !selection.hasPrivateServers || screen.tab === 0
            selection: selection
        }
        PrivateServerLocationListView {
            anchors.fill: parent
            visible: selection.hasPrivateServers && screen.tab === 1
            selection: selection
        }
    }
}
