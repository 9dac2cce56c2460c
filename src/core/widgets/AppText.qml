import QtQuick
import Halvix

// The kit's text: plain text in the theme's default style unless the caller asks for more.
// Outside text (server names, errors, log lines) is never interpreted as markup.
Text {
    textFormat: Text.PlainText
    font: Theme.text.bodyMedium
    color: Theme.colors.textPrimary
    wrapMode: Text.Wrap
    elide: Text.ElideNone
}
