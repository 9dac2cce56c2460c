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
    onLinkActivated: activate()

    readonly property bool tappable: typeof whenTapped === "function"
    function activate() {
        if (tappable)
            root.whenTapped.call(null)
    }

    // Only the link reacts to the pointer; keyboard and screen readers reach it through the
    // paragraph, which they see as a link.
    activeFocusOnTab: tappable
    Keys.onSpacePressed: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Link
    Accessible.name: plainText + linkText
    Accessible.focusable: tappable
    Accessible.onPressAction: activate()

    HoverHandler {
        cursorShape: root.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    FocusRing { shown: root.tappable && root.activeFocus; controlRadius: 4 }
}
