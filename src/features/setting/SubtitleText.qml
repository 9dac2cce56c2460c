import QtQuick
import Halvix

// The small line under an entry's label.
AppText {
    font: Theme.text.labelMedium
    color: Theme.colors.textTertiary
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.NoWrap
    elide: Text.ElideRight
}
