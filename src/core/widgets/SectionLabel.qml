import QtQuick
import Halvix

// The label above a group of rows.
AppText {
    objectName: "sectionLabel"
    // The whole width, so that the label starts where the layout reads from (the right in a
    // right-to-left language) and a long one wraps.
    width: parent ? parent.width : implicitWidth
    font.family: Theme.text.labelLarge.family
    font.pixelSize: 14
    font.weight: Font.Medium
    color: Theme.colors.textSecondary
    leftPadding: 16
    rightPadding: 16
    topPadding: 4
    bottomPadding: 4
}
