import QtQuick
import Halvix

// The body of the dialog that says a new private server is ready.
Column {
    id: root

    property string message

    objectName: "privateServer.readyDialog"
    spacing: 12
    width: 320
    topPadding: 24

    AppImage {
        anchors.horizontalCenter: parent.horizontalCenter
        path: "assets/images/round_correct.svg"
        useThemeColor: false
        width: 48
        height: 48
    }
    AppText {
        width: parent.width
        text: qsTrId("private_server_ready")
        font: Theme.text.headingSmall
        horizontalAlignment: Text.AlignHCenter
    }
    AppText {
        width: parent.width
        text: root.message
        font: Theme.text.bodyMedium
        horizontalAlignment: Text.AlignHCenter
    }
}
