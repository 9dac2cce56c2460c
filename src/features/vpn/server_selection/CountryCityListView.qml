import QtQuick
import QtQuick.Templates as T
import Halvix

// A country with several locations: a row that opens to list its cities (numbered where a
// city repeats). City rows are never drawn as selected; they are made only while open.
Column {
    id: root

    required property string country
    required property string countryCode
    // Where the country's cities come from: its row of the catalogue's rows.
    required property CountryRowsModel rows
    required property int row
    property var whenPicked: null
    property bool expanded: false

    objectName: "serverSelection.country." + countryCode

    AppTile {
        width: parent.width
        label: root.country
        leadingIcon: flag
        trailing: Component { ExpansionChevron { expanded: root.expanded } }
        whenPressed: () => root.expanded = !root.expanded
        Component { id: flag; Flag { countryCode: root.countryCode } }
    }

    Repeater {
        // Read again for every new catalogue (revision), and only while open.
        model: root.expanded && root.rows.revision >= 0 ? root.rows.cities(root.row) : []
        AppTile {
            required property var modelData
            objectName: modelData.tag
            width: root.width
            contentLeftPadding: 16 + 25 + 12
            minHeight: 58
            label: modelData.city
            subtitle: modelData.subtitle.length > 0 ? cityProtocol : null
            whenPressed: () => root.whenPicked(modelData.tag)
            Component {
                id: cityProtocol
                AppText {
                    text: modelData.subtitle
                    font: Theme.text.labelLarge
                    color: Theme.colors.textSecondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
