import QtQuick
import Halvix

// One paragraph: `text` then `linkText` in bold; only the link is tappable.
AppText {
    id: root

    property string plainText
    property string linkText
    property bool underline: false
    property var whenTapped: null

    objectName: "appRichText"
    textFormat: Text.StyledText
    text: KitText.paragraphWithLink(plainText, linkText, underline, true, Theme.colors.textSecondary)
    font: Theme.text.labelLarge
    color: Theme.colors.textSecondary
    linkColor: Theme.colors.textSecondary
    onLinkActivated: if (typeof whenTapped === "function") whenTapped()

    HoverHandler {
        cursorShape: root.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
