import QtQuick
import QtQuick.Templates as T
import Halvix

// The stored private servers in two tabs (own and joined): removal, and sharing an own
// server through an invitation made for an alias.
BaseScreen {
    id: screen

    property int tab: 0

    objectName: "managePrivateServer.screen"
    title: qsTrId("manage_private_servers")

    function showRemoveDialog(serverName: string) {
        AppDialog.customDialog(Qt.resolvedUrl("RemoveServerDialogContent.qml"), [
            { text: qsTrId("cancel"), onPressed: (id) => AppRouter.closeEntry(id) },
            { text: qsTrId("remove"), onPressed: (id) => { AppRouter.closeEntry(id); manager.deleteServer(serverName) } }
        ], { serverName: serverName })
    }

    function showAliasDialog(serverName: string) {
        manager.aliasDraft = ""
        AppDialog.customDialog(Qt.resolvedUrl("AliasDialogContent.qml"), [
            { text: qsTrId("cancel"), onPressed: (id) => AppRouter.closeEntry(id) },
            { text: qsTrId("generate_access_key"), onPressed: (id) => {
                manager.generateAccessKey(serverName, manager.aliasDraft)
                AppRouter.closeEntry(id)
            } }
        ], { manager: manager })
    }

    function share(serverName: string) {
        if (!manager.shareAccessKey(serverName))
            showAliasDialog(serverName)
    }

    ManagePrivateServerModel {
        id: manager
        onInviteFailed: (message) => AppDialog.errorDialog(qsTrId("error"), message)
    }

    Column {
        id: header
        width: parent.width
        spacing: 8

        Row {
            objectName: "managePrivateServer.tabs"
            spacing: 8
            Repeater {
                model: ["my_servers", "joined_servers"]
                T.AbstractButton {
                    id: tabButton
                    required property string modelData
                    required property int index
                    objectName: "managePrivateServer.tab." + modelData
                    implicitHeight: 36
                    implicitWidth: tabText.implicitWidth + 32
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: qsTrId(modelData)
                    Accessible.onPressAction: screen.tab = index
                    Keys.onReturnPressed: screen.tab = index
                    Keys.onEnterPressed: screen.tab = index
                    onClicked: screen.tab = index
                    background: Rectangle {
                        radius: height / 2
                        color: screen.tab === tabButton.index ? Theme.scheme.listTileSelected : "transparent"
                        border.width: tabButton.visualFocus ? 2 : 0
                        border.color: Theme.scheme.linkTextAccent
                    }
                    contentItem: AppText {
                        id: tabText
                        text: qsTrId(tabButton.modelData)
                        font: Theme.text.titleSmall
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
        DividerSpace { width: parent.width }
        InfoRow {
            objectName: "managePrivateServer.expiryNote"
            width: parent.width
            visible: screen.tab === 0
            text: qsTrId("access_key_expiration")
        }
    }

    ListView {
        id: list
        objectName: "managePrivateServer.list"
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: 12
        model: screen.tab === 0 ? ManageServerNotifier.ownServers : ManageServerNotifier.joinedServers

        delegate: AppCard {
            id: row
            required property var modelData
            readonly property string serverName: modelData.serverName
            readonly property bool own: screen.tab === 0

            objectName: "managePrivateServer.row." + serverName
            width: list.width
            padding: 8

            Column {
                width: parent.width
                spacing: 8
                AppTile {
                    width: parent.width
                    label: row.serverName
                    leadingIcon: flag
                    subtitle: location
                    trailing: removeButton
                    Component { id: flag; Flag { countryCode: row.modelData.countryCode; width: 25; height: 18 } }
                    Component {
                        id: location
                        AppText { text: row.modelData.locationName; font: Theme.text.labelLarge; color: Theme.colors.textSecondary }
                    }
                    Component {
                        id: removeButton
                        AppIconButton {
                            objectName: "managePrivateServer.remove." + row.serverName
                            iconPath: "assets/images/delete.svg"
                            iconSize: 24
                            accessibleName: qsTrId("remove")
                            whenPressed: () => screen.showRemoveDialog(row.serverName)
                        }
                    }
                }
                PrimaryButton {
                    objectName: "managePrivateServer.share." + row.serverName
                    visible: row.own
                    width: parent.width
                    label: qsTrId("share_access_key")
                    iconPath: "assets/images/share_v2.svg"
                    iconColor: Theme.scheme.primaryButtonText
                    whenPressed: () => screen.share(row.serverName)
                }
            }
        }
    }
}
