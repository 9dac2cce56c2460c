import QtQuick
import Halvix

// The first slide: the app icon, the welcome and the product's tagline.
Item {
    Column {
        anchors.centerIn: parent
        width: parent.width

        AppImage {
            anchors.horizontalCenter: parent.horizontalCenter
            path: "assets/images/app_icon.svg"
            useThemeColor: false
            width: 96
            height: 96
        }
        Item { width: 1; height: 48 }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTrId("welcome_to_halvix")
            font.family: Theme.text.headingSmall.family
            font.pixelSize: Theme.text.headingSmall.pixelSize
            font.weight: Font.Bold
            color: Theme.colors.textSecondary
        }
        Item { width: 1; height: 16 }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTrId("halvix_tagline")
        }
    }
}
