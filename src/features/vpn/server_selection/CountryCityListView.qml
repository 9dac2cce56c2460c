import QtQuick
import QtQuick.Templates as T
import Halvix

// A country with several locations: a row that opens to list its cities (numbered where a
// city repeats). City rows are never drawn as selected.
Column {
    id: root

    required property var country
    property var whenPicked: null
    property bool expanded: false

    objectName: "serverSelection.country." + country.countryCode

    AppTile {
        width: parent.width
        label: root.country.country
        leadingPart: Flag { countryCode: root.country.countryCode }
        trailingPart: ExpansionChevron { expanded: root.expanded }
        whenPressed: () => root.expanded = !root.expanded
    }

    Repeater {
        model: root.expanded ? root.country.cities : []
        AppTile {
            id: cityTile
            required property var modelData
            // The repeater places its rows in the country's column itself.
            readonly property CountryCityListView countryView: parent as CountryCityListView
            objectName: modelData.tag
            width: parent ? parent.width : 0
            contentLeftPadding: 16 + 25 + 12
            minHeight: 58
            label: modelData.city
            subtitlePart: modelData.subtitle.length > 0 ? cityProtocol : null
            whenPressed: () => cityTile.countryView.whenPicked(cityTile.modelData.tag)
            AppText {
                id: cityProtocol
                visible: cityTile.subtitlePart === cityProtocol
                text: cityTile.modelData.subtitle
                font: Theme.text.labelLarge
                color: Theme.colors.textSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
