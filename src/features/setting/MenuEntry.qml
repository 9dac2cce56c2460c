import QtQuick
import Halvix

// One entry of the settings menu: icon, label, an optional value at the end in the link
// colour, and a tap.
AppTile {
    id: root

    property string value

    width: parent ? parent.width : 358
    Accessible.name: value.length > 0 ? label + ", " + value : label
    trailing: value.length > 0 ? valueText : null

    Component {
        id: valueText
        AppText {
            text: root.value
            font: Theme.text.titleMedium
            color: Theme.colors.textLink
            wrapMode: Text.NoWrap
        }
    }
}
