import QtQuick
import Halvix

// The private-server options: set up, join and, with a server stored, manage. The sheet
// stays open under the page it opens.
Column {
    id: root

    property var sheet
    property bool hasPrivateServers: false

    objectName: "serverSelection.options"
    width: parent ? parent.width : 390

    AppTile {
        objectName: "serverSelection.options.setup"
        width: parent.width
        label: qsTrId("setup_private_server")
        whenPressed: () => AppRouter.navigate("/private-server-setup")
    }
    DividerSpace { width: parent.width }
    AppTile {
        objectName: "serverSelection.options.join"
        width: parent.width
        label: qsTrId("join_a_private_server")
        whenPressed: () => AppRouter.navigate("/join-private-server")
    }
    DividerSpace { width: parent.width; visible: root.hasPrivateServers }
    AppTile {
        objectName: "serverSelection.options.manage"
        width: parent.width
        visible: root.hasPrivateServers
        label: qsTrId("manage_private_servers")
        whenPressed: () => AppRouter.navigate("/manage-private-server")
    }
}
