import QtQuick
import Halvix

// One paragraph: `text` then an underlined bold link; only the link is tappable.
AppText {
    id: root

    property string plainText
    property string linkText
    property var whenTapped: null

    objectName: "linkText"
    textFormat: Text.StyledText
    text: KitText.paragraphWithLink(plainText, linkText, true, true, Theme.scheme.linkTextAccent)
    font.family: Theme.text.bodyMedium.family
    font.pixelSize: 16
    font.weight: Font.Normal
    color: Theme.colors.textPrimary
    linkColor: Theme.scheme.linkTextAccent
    onLinkActivated: if (typeof whenTapped === "function") whenTapped()

    HoverHandler {
        cursorShape: root.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
