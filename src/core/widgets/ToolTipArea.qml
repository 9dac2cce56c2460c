import QtQuick
import QtQuick.Templates as T
import Halvix

// A small tooltip shown after a short hover delay.
T.ToolTip {
    id: root

    property bool shown: false

    visible: shown && text.length > 0
    delay: 600
    padding: 8
    font: Theme.text.bodySmall
    contentItem: AppText {
        text: root.text
        font: root.font
        color: Theme.colors.textInverse
        wrapMode: Text.NoWrap
    }
    background: Rectangle {
        radius: 4
        color: Theme.colors.bgSnackbar
    }
}
