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
    labelPart: AppText {
        text: root.label
        font: root.textFont
        color: root.textColor
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
    trailingPart: value.length > 0 ? valueText : null

    AppText {
        id: valueText
        // Shown only as the trailing part: entries built on this one put their own there.
        visible: root.value.length > 0 && root.trailingPart === valueText
        text: root.value
        font: Theme.text.titleMedium
        color: Theme.colors.textLink
        wrapMode: Text.NoWrap
    }
}
