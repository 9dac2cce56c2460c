import QtQuick
import Halvix

// What the catalogue's rows need from the list that holds them: the selection. A type of its
// own, so that a row can name its list's type without the list and the row naming each other.
Column {
    required property ServerSelectionModel selection
}
