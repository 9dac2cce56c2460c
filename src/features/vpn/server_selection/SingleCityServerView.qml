import QtQuick
import Halvix

// A country with one location: "country - city", its flag and protocol.
AppTile {
    id: root

    required property var country
    property var whenPicked: null

    objectName: country.tag
    label: country.title
    leadingPart: Flag { countryCode: root.country.countryCode }
    subtitlePart: country.subtitle.length > 0 ? protocolText : null
    whenPressed: () => whenPicked(country.tag)

    AppText {
        id: protocolText
        visible: root.subtitlePart === protocolText
        text: root.country.subtitle
        font: Theme.text.labelLarge
        color: Theme.colors.textSecondary
    }
}
