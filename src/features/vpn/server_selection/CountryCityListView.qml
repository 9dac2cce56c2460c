import QtQuick
import Halvix

// A country with several locations: a row that opens to list its cities (numbered where a
// city repeats). City rows are never drawn as selected; they are made only while open.
// Loaded by a CountryRow, which holds its values.
Column {
    id: root

    // The country row whose loader made this view.
    readonly property CountryRow row: parent ? parent.parent as CountryRow : null
    property bool expanded: false
    Component.onCompleted: if (row) row.tile = countryTile

    objectName: "serverSelection.country." + (row ? row.countryCode : "")

    AppTile {
        id: countryTile
        width: parent.width
        label: root.row ? root.row.country : ""
        leadingPart: Flag { countryCode: root.row ? root.row.countryCode : "" }
        trailingPart: ExpansionChevron { expanded: root.expanded }
        whenPressed: () => root.expanded = !root.expanded
    }

    Repeater {
        // Read again for every new catalogue (revision), and only while open.
        model: root.expanded && root.row && root.row.list && root.row.list.selection.countries.revision >= 0
               ? root.row.list.selection.countries.cities(root.row.index) : []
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
            whenPressed: () => cityTile.countryView.row.pick(cityTile.modelData.tag)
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
