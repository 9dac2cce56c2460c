import QtQuick
import Halvix

// The kit's text: plain text in the theme's default style unless the caller asks for more.
// Outside text (server names, errors, log lines) is never interpreted as markup.
// The alignment is set, not left to the text's own direction, so that it follows the
// layout: a Latin server name starts on the right in a right-to-left language too.
Text {
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    font: Theme.text.bodyMedium
    color: Theme.colors.textPrimary
    wrapMode: Text.Wrap
    elide: Text.ElideNone
    // Qt 6.4 leaves a Text out of the accessible tree unless asked: a screen reader must be
    // able to read what a page or a dialog says, not only its buttons.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
