import QtQuick
import Halvix

// A country with one location: "country - city", its flag and protocol.
AppTile {
    id: root

    required property var country
    property var whenPicked: null

    objectName: country.tag
    label: country.title
    leadingIcon: flag
    subtitle: country.subtitle.length > 0 ? protocolText : null
    whenPressed: () => whenPicked(country.tag)

    Component { id: flag; Flag { countryCode: root.country.countryCode } }
    Component {
        id: protocolText
        AppText { text: root.country.subtitle; font: Theme.text.labelLarge; color: Theme.colors.textSecondary }
    }
}
