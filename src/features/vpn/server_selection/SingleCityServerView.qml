import QtQuick
import Halvix

// A country with one location: "country - city", its flag and protocol. Loaded by a
// CountryRow, which holds its values.
AppTile {
    id: root

    // The country row whose loader made this view.
    readonly property CountryRow row: parent ? parent.parent as CountryRow : null
    readonly property string tag: row ? row.tag : ""
    Component.onCompleted: if (row) row.tile = root

    objectName: tag
    label: row ? row.title : ""
    leadingPart: Flag { countryCode: root.row ? root.row.countryCode : "" }
    subtitlePart: row && row.subtitle.length > 0 ? protocolText : null
    selected: row !== null && row.list !== null && row.list.selection.selectedServerName === tag
    whenPressed: () => root.row.pick(root.tag)

    AppText {
        id: protocolText
        visible: root.subtitlePart === protocolText
        text: root.row ? root.row.subtitle : ""
        font: Theme.text.labelLarge
        color: Theme.colors.textSecondary
    }
}
