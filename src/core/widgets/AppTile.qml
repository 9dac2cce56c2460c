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
    implicitHeight: Math.max(minHeight >= 0 ? minHeight : (subtitle ? 72 : 56),
                             row.implicitHeight + (dense ? 4 : 8))
    // Constant: screen readers take an item's role once, when it appears, and never hear of a
    // change, while `whenPressed` often arrives after the tile is made. Pressing a tile without
    // it does nothing.
    Accessible.role: Accessible.Button
    Accessible.name: "Tile: " + label
    Accessible.selected: selected

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    activeFocusOnTab: tappable
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: if (tappable) root.whenPressed.call(null)

    contentItem: Item {
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: root.titleAlignment === Qt.AlignTop ? undefined : parent.verticalCenter
            anchors.top: root.titleAlignment === Qt.AlignTop ? parent.top : undefined
            anchors.topMargin: 8
            spacing: root.spacing

            Loader {
                id: leading
                objectName: "tileLeading"
                active: root.iconKind !== "none"
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.iconKind === "view" ? root.leadingIcon
                               : root.iconKind === "svg" ? svgIcon : glyphIcon
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - (leading.visible ? leading.width + row.spacing : 0)
                       - (trailingLoader.item ? trailingLoader.width + row.spacing : 0)
                Loader {
                    width: parent.width
                    sourceComponent: root.labelWidget ? root.labelWidget : labelText
                }
                Loader {
                    width: parent.width
                    sourceComponent: root.subtitle
                }
            }
            Loader {
                id: trailingLoader
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.trailing
            }
        }
    }

    Component {
        id: labelText
        AppText {
            text: root.label
            font: root.textFont
            color: root.selected ? Theme.scheme.listTileSelectedContent : root.textColor
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
    }
    Component {
        id: svgIcon
        AppImage {
            path: root.leadingIcon
            width: 24
            height: 24
            useThemeColor: root.iconUseThemeColor
        }
    }
    Component {
        id: glyphIcon
        AppText {
            text: root.leadingIcon
            width: 24
            font.pixelSize: 24
            color: Theme.colors.textPrimary
            horizontalAlignment: Text.AlignHCenter
        }
    }

    background: Rectangle {
        radius: 16
        color: root.selected || (root.tappable && (root.hovered || root.pressed)) ? Theme.scheme.hover : "transparent"
    }

    ToolTipArea { text: root.tooltip; shown: root.hovered }

    FocusRing { shown: root.visualFocus; controlRadius: 16 }
}
