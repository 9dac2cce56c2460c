import QtQuick
import Halvix

// Asks for the name the invited person will see.
Column {
    id: root

    required property ManagePrivateServerModel manager

    objectName: "managePrivateServer.aliasDialog"
    spacing: 12
    width: 320
    topPadding: 24

    AppText { width: parent.width; text: qsTrId("set_server_alias"); font: Theme.text.headingSmall }
    AppText { width: parent.width; text: qsTrId("this_name_pre_filled"); font: Theme.text.bodyMedium }
    AppTextField {
        objectName: "managePrivateServer.alias"
        width: parent.width
        label: qsTrId("server_alias")
        prefixIcon: "assets/images/server.svg"
        autofocus: true
        whenChanged: (value) => { root.manager.aliasDraft = value }
    }
}
