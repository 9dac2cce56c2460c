import QtQuick
import Halvix

// A country with one location: "country - city", its flag and protocol.
AppTile {
    id: root

    required property string tag
    required property string title
    // The protocol as shown ("" for none).
    required property string protocolName
    required property string countryCode
    property var whenPicked: null

    objectName: tag
    label: title
    leadingIcon: flag
    subtitle: protocolName.length > 0 ? protocolText : null
    whenPressed: () => whenPicked(tag)

    Component { id: flag; Flag { countryCode: root.countryCode } }
    Component {
        id: protocolText
        AppText { text: root.protocolName; font: Theme.text.labelLarge; color: Theme.colors.textSecondary }
    }
}
