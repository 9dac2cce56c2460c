import QtQuick
import Halvix

// A cloud provider on offer: its name, what it gives and the button that starts with it.
AppCard {
    id: root

    property string title
    // Kept for callers; the card always shows the provider's own icon.
    property string imagePath
    property string buttonText
    property list<string> features
    property var whenPressed: null

    padding: 16

    Column {
        width: parent.width
        spacing: 12

        Row {
            spacing: 8
            AppImage {
                anchors.verticalCenter: parent.verticalCenter
                path: "assets/images/digital_ocean_icon.svg"
                useThemeColor: false
                width: 20
                height: 20
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.text.titleMedium
            }
        }
        Repeater {
            model: root.features
            delegate: CheckmarkTile {
                required property string modelData
                // The column spans the card inside its padding.
                width: parent ? parent.width : 0
                text: modelData
            }
        }
        PrimaryButton {
            objectName: "providerCard.button"
            width: parent.width
            label: root.buttonText
            whenPressed: root.whenPressed
        }
    }
}
