import QtQuick
import Halvix

// The body of the dialog at the end of a deployment: an image, a heading and a message.
Column {
    id: root

    property string imagePath
    property string heading
    property string message

    objectName: "privateServerDeploy.resultDialog"
    spacing: 12
    width: 320
    topPadding: 24

    AppImage {
        anchors.horizontalCenter: parent.horizontalCenter
        path: root.imagePath
        useThemeColor: false
        width: 48
        height: 48
    }
    AppText {
        width: parent.width
        text: root.heading
        font: Theme.text.headingSmall
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    AppText {
        width: parent.width
        text: root.message
        font: Theme.text.bodyMedium
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
