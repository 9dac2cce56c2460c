import QtQuick
import Halvix

// Asks before a stored server is removed.
Column {
    id: root

    property string serverName

    objectName: "managePrivateServer.removeDialog"
    spacing: 12
    width: 320
    topPadding: 24

    AppImage {
        anchors.horizontalCenter: parent.horizontalCenter
        path: "assets/images/delete.svg"
        useThemeColor: false
        width: 48
        height: 48
    }
    AppText {
        width: parent.width
        text: qsTrId("remove_server_?")
        font: Theme.text.headingSmall
        horizontalAlignment: Text.AlignHCenter
    }
    AppText {
        width: parent.width
        text: I18n.fill(qsTrId("remove_server_message"), [root.serverName])
        font: Theme.text.bodyMedium
        horizontalAlignment: Text.AlignHCenter
    }
}
