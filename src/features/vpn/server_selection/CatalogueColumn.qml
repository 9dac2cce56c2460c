import QtQuick
import Halvix

// What the catalogue's rows need from the list that holds them: the selection, and which part
// of the list is near the view. A type of its own, so that a row can name its list's type
// without the list and the row naming each other.
Column {
    required property ServerSelectionModel selection
    // In the list's own coordinates: rows that reach into this stretch are built.
    property real nearTop: 0
    property real nearBottom: height
}
