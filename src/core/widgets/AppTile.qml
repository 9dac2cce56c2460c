import QtQuick
import QtQuick.Templates as T
import Halvix

// A list tile: leading icon, one-line title, optional subtitle and trailing part. A tap calls
// `whenPressed`. `leadingIcon` may be an SVG asset path, a single glyph, or a Component.
// A button underneath: screen readers take the role an item starts with, and a delegate
// starts as a list item.
T.AbstractButton {
    id: root

    property string label
    property Component labelWidget: null
    property Component subtitle: null
    property var leadingIcon: null
    property bool iconUseThemeColor: true
    property Component trailing: null
    // The leading, label, subtitle and trailing parts made by the caller as objects, for parts
    // that bind to the caller's own ids (see PartHolder).
    property Item leadingPart: null
    property Item labelPart: null
    property Item subtitlePart: null
    property Item trailingPart: null
    property var whenPressed: null
    property bool selected: false
    property bool dense: false
    property real contentLeftPadding: 16
    property real contentRightPadding: 16
    property real minHeight: -1
    property font textFont: Theme.text.bodyLarge
    property color textColor: Theme.colors.textPrimary
    property string tooltip
    // Qt.AlignVCenter or Qt.AlignTop.
    property int titleAlignment: Qt.AlignVCenter

    readonly property string iconKind: {
        if (leadingIcon instanceof Component)
            return "view"
        if (typeof leadingIcon !== "string" || leadingIcon.length === 0)
            return "none"
        if (leadingIcon.startsWith("assets/"))
            return "svg"
        return [...leadingIcon].length === 1 ? "glyph" : "none"
    }

    // Without a callback the tile is not tappable; its trailing controls stay usable.
    readonly property bool tappable: typeof whenPressed === "function"

    objectName: "appTile"
    hoverEnabled: tappable || tooltip.length > 0
    leftPadding: contentLeftPadding
    rightPadding: contentRightPadding
    topPadding: 0
    bottomPadding: 0
    spacing: 12
    implicitWidth: 390
    implicitHeight: Math.max(minHeight >= 0 ? minHeight : (subtitle || subtitlePart ? Theme.tileHeightWithSubtitle : Theme.tileHeight),
                             contentItem.implicitHeight + (dense ? 4 : 8))
    // Constant: screen readers take an item's role once, when it appears, and never hear of a
    // change, while `whenPressed` often arrives after the tile is made. Pressing a tile without
    // it does nothing.
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selected: selected

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    activeFocusOnTab: tappable
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: if (tappable) root.whenPressed.call(null)

    contentItem: TileContent {
        label: root.label
        labelWidget: root.labelWidget
        subtitle: root.subtitle
        leadingIcon: root.leadingIcon
        iconKind: root.iconKind
        iconUseThemeColor: root.iconUseThemeColor
        trailing: root.trailing
        leadingPart: root.leadingPart
        labelPart: root.labelPart
        subtitlePart: root.subtitlePart
        trailingPart: root.trailingPart
        selected: root.selected
        textFont: root.textFont
        textColor: root.textColor
        titleAlignment: root.titleAlignment
        spacing: root.spacing
    }

    background: Rectangle {
        radius: 16
        color: root.selected || (root.tappable && (root.hovered || root.pressed)) ? Theme.scheme.hover : "transparent"
    }

    ToolTipArea { text: root.tooltip; shown: root.hovered }

    FocusRing { shown: root.visualFocus; controlRadius: 16 }
}
