import QtQuick
import Halvix

// The private-server options: set up, join and, with a server stored, manage. The sheet
// closes when it opens a page, so going back never finds it again.
Column {
    id: root

    property var sheet
    property bool hasPrivateServers: false

    objectName: "serverSelection.options"
    width: parent ? parent.width : 390

    function open(path: string) {
        if (root.sheet)
            root.sheet.close()
        AppRouter.navigate(path)
    }

    AppTile {
        objectName: "serverSelection.options.setup"
        width: parent.width
        label: qsTrId("setup_private_server")
        whenPressed: () => root.open("/private-server-setup")
    }
    DividerSpace { width: parent.width }
    AppTile {
        objectName: "serverSelection.options.join"
        width: parent.width
        label: qsTrId("join_a_private_server")
        whenPressed: () => root.open("/join-private-server")
    }
    DividerSpace { width: parent.width; visible: root.hasPrivateServers }
    AppTile {
        objectName: "serverSelection.options.manage"
        width: parent.width
        visible: root.hasPrivateServers
        label: qsTrId("manage_private_servers")
        whenPressed: () => root.open("/manage-private-server")
    }
}
