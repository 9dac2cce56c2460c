import QtQuick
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

        PillTabs {
            objectName: "managePrivateServer.tabs"
            keys: ["my_servers", "joined_servers"]
            namePrefix: "managePrivateServer.tab."
            current: screen.tab
            onChosen: (index) => screen.tab = index
        }
        DividerSpace { width: parent.width }
        InfoRow {
            objectName: "managePrivateServer.expiryNote"
            width: parent.width
            visible: screen.tab === 0
            text: qsTrId("access_key_expiration")
        }
    }

    PrivateServerCardList {
        objectName: "managePrivateServer.list"
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        width: parent.width
        own: screen.tab === 0
        model: screen.tab === 0 ? ManageServerNotifier.ownServers : ManageServerNotifier.joinedServers
        onRemoveRequested: (serverName) => screen.showRemoveDialog(serverName)
        onShareRequested: (serverName) => screen.share(serverName)
    }
}
