import QtQuick
import Halvix

// The kit's underlined text button, labelled by `text` so the label is what the button reports.
// A label longer than its line is cut short instead of running out of the dialog.
AppTextButton {
    property real maxWidth: implicitWidth

    label: text
    width: Math.min(implicitWidth, maxWidth)
}
