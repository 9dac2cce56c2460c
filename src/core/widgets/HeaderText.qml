import QtQuick
import Halvix

// A header line in the secondary text colour.
AppText {
    objectName: "headerText"
    font: Theme.text.labelLarge
    color: Theme.colors.textSecondary
}
