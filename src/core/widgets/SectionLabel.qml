import QtQuick
import Halvix

// The label above a group of rows.
AppText {
    objectName: "sectionLabel"
    font.family: Theme.text.labelLarge.family
    font.pixelSize: 14
    font.weight: Font.Medium
    color: Theme.colors.textSecondary
    leftPadding: 16
    rightPadding: 16
    topPadding: 4
    bottomPadding: 4
}
