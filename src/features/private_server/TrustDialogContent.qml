import QtQuick
import Halvix

// Why a shared server needs trust in whoever runs it.
Column {
    objectName: "joinPrivateServer.trustDialog"
    spacing: 12
    width: 320
    topPadding: 24

    AppImage {
        anchors.horizontalCenter: parent.horizontalCenter
        path: "assets/images/security.svg"
        useThemeColor: false
        width: 48
        height: 48
    }
    AppText {
        width: parent.width
        text: qsTrId("trust_server_operator")
        font: Theme.text.headingSmall
        horizontalAlignment: Text.AlignHCenter
    }
    Repeater {
        model: ["trust_server_operator_message_one", "trust_server_operator_message_two",
                "trust_server_operator_message_three"]
        AppText {
            required property string modelData
            width: parent.width
            text: qsTrId(modelData)
            font: Theme.text.bodyMedium
        }
    }
}
