import QtQuick
import Halvix

// One horizontal slice of a card whose rows are drawn by a list view: the top slice has the
// card's rounded top, the bottom slice its rounded bottom, a middle slice only its sides.
Item {
    id: slice

    property bool roundTop: false
    property bool roundBottom: false

    clip: true

    Rectangle {
        x: 0
        y: slice.roundTop ? 0 : -radius
        width: slice.width
        height: slice.height + (slice.roundTop ? 0 : radius) + (slice.roundBottom ? 0 : radius)
        radius: 16
        color: Theme.scheme.card
        border.width: 1
        border.color: Theme.scheme.cardBorder
    }
}
