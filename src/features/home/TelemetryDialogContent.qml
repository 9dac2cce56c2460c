import QtQuick
import Halvix

// The body of the one-time dialog that asks to share anonymous usage data.
Column {
    objectName: "home.telemetryDialog"
    spacing: 12
    width: 320

    AppImage {
        anchors.horizontalCenter: parent.horizontalCenter
        path: "assets/images/assessment.svg"
        width: 48
        height: 48
    }
    AppText {
        width: parent.width
        text: qsTrId("help_improve_halvix")
        font: Theme.text.headingSmall
        horizontalAlignment: Text.AlignHCenter
    }
    AppText {
        width: parent.width
        text: qsTrId("share_anonymous_usage_data")
        font: Theme.text.bodyMedium
    }
    AppText {
        width: parent.width
        text: qsTrId("data_we_collect")
        font: Theme.text.labelLargeBold
    }
    AppText {
        width: parent.width
        text: qsTrId("you_can_change_anytime")
        font: Theme.text.bodyMedium
    }
}
