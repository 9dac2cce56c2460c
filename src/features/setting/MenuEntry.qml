import QtQuick
import Halvix

// One entry of the settings pages: icon, label, an optional value at the end in the link
// colour, and a tap. Texts sit at the start of the line in either direction, whatever
// script they are written in.
AppTile {
    id: root

    property string value

    width: parent ? parent.width : 358
    Accessible.name: value.length > 0 ? label + ", " + value : label
    labelWidget: Component {
        AppText {
            text: root.label
            font: root.textFont
            color: root.textColor
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
    }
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
