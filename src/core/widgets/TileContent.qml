import QtQuick
import Halvix

// What an AppTile shows inside its padding: the leading icon, the title (or the caller's own
// label part), the subtitle and the trailing part. The tile binds every property; the parts
// it draws itself are plain children so that they see these properties directly.
Item {
    id: content

    property string label
    property Component labelWidget: null
    property Component subtitle: null
    property var leadingIcon: null
    // "view" (a Component), "svg", "glyph" or "none".
    property string iconKind: "none"
    property bool iconUseThemeColor: true
    property Component trailing: null
    // The same parts made by the caller as objects (see PartHolder).
    property Item leadingPart: null
    property Item labelPart: null
    property Item subtitlePart: null
    property Item trailingPart: null
    property bool selected: false
    property font textFont: Theme.text.bodyLarge
    property color textColor: Theme.colors.textPrimary
    property int titleAlignment: Qt.AlignVCenter
    property real spacing: 12

    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: content.titleAlignment === Qt.AlignTop ? undefined : parent.verticalCenter
        anchors.top: content.titleAlignment === Qt.AlignTop ? parent.top : undefined
        anchors.topMargin: 8
        spacing: content.spacing

        Item {
            id: leading
            objectName: "tileLeading"
            visible: content.iconKind !== "none" || content.leadingPart !== null
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: content.leadingPart ? leadingHolder.implicitWidth
                         : content.iconKind === "view" ? leadingView.implicitWidth : 24
            implicitHeight: content.leadingPart ? leadingHolder.implicitHeight
                          : content.iconKind === "view" ? leadingView.implicitHeight
                          : content.iconKind === "svg" ? 24 : leadingGlyph.implicitHeight
            width: implicitWidth
            height: implicitHeight

            PartHolder {
                id: leadingHolder
                part: content.leadingPart
            }
            Loader {
                id: leadingView
                active: content.iconKind === "view"
                sourceComponent: active ? content.leadingIcon : null
            }
            AppImage {
                visible: content.iconKind === "svg"
                path: visible ? content.leadingIcon : ""
                width: 24
                height: 24
                useThemeColor: content.iconUseThemeColor
            }
            AppText {
                id: leadingGlyph
                visible: content.iconKind === "glyph"
                text: visible ? content.leadingIcon : ""
                width: 24
                font.pixelSize: 24
                color: Theme.colors.textPrimary
                horizontalAlignment: Text.AlignHCenter
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - (leading.visible ? leading.width + row.spacing : 0)
                   - (trailingLoader.item ? trailingLoader.width + row.spacing : 0)
                   - (trailingHolder.visible ? trailingHolder.width + row.spacing : 0)
            Loader {
                width: parent.width
                active: content.labelWidget !== null
                visible: active
                sourceComponent: content.labelWidget
            }
            PartHolder {
                width: parent.width
                stretch: true
                part: content.labelPart
            }
            AppText {
                width: parent.width
                visible: content.labelWidget === null && content.labelPart === null
                text: content.label
                font: content.textFont
                color: content.selected ? Theme.scheme.listTileSelectedContent : content.textColor
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
            Loader {
                width: parent.width
                sourceComponent: content.subtitle
            }
            PartHolder {
                width: parent.width
                stretch: true
                part: content.subtitlePart
            }
        }
        Loader {
            id: trailingLoader
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: content.trailing
        }
        PartHolder {
            id: trailingHolder
            anchors.verticalCenter: parent.verticalCenter
            part: content.trailingPart
        }
    }
}
