import QtQuick
import Halvix

// An SVG or PNG of the asset directory. An SVG is tinted with `color`, or with the theme's
// icon colour when no colour is given and `useThemeColor` is on; otherwise it keeps its own
// colours. A PNG is tinted only when `color` is given. Taps call `whenTapped` when given.
Item {
    id: root

    property string path
    // "svg" or "png" (or an AssetType index: 0 svg, 1 png); by default from the file's extension.
    property var type: path.toLowerCase().endsWith(".png") ? "png" : "svg"
    readonly property bool isSvg: type === "svg" || type === 0
    // Fully transparent means no colour was given.
    property color color: "transparent"
    property bool useThemeColor: true
    property int fit: isSvg ? Image.PreserveAspectFit : Image.PreserveAspectCrop
    property var whenTapped: null
    // Directional icons (forward arrows, chevrons) point the way the layout reads.
    property bool mirrorInRightToLeft: false
    readonly property bool tappable: typeof whenTapped === "function"
    // What a screen reader says for a tappable image.
    property string accessibleName
    readonly property color effectiveTint: color.a > 0 ? color
                                          : (isSvg && useThemeColor ? Theme.scheme.icon : "transparent")
    readonly property alias imageStatus: image.status

    // A tappable image is a button for the keyboard and screen readers too; a plain one is
    // decoration they skip.
    activeFocusOnTab: tappable
    Keys.onSpacePressed: if (tappable) root.whenTapped.call(null)
    Keys.onReturnPressed: if (tappable) root.whenTapped.call(null)
    Keys.onEnterPressed: if (tappable) root.whenTapped.call(null)
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.ignored: !tappable
    Accessible.focusable: tappable
    Accessible.onPressAction: if (tappable) root.whenTapped.call(null)

    implicitWidth: image.implicitWidth > 0 ? image.implicitWidth : 24
    implicitHeight: image.implicitHeight > 0 ? image.implicitHeight : 24

    Image {
        id: image
        anchors.fill: parent
        source: root.path ? AppImagePaths.source(root.path, root.effectiveTint) : ""
        sourceSize: root.width > 0 && root.height > 0
                    ? Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), Math.ceil(root.height * Screen.devicePixelRatio))
                    : undefined
        fillMode: root.fit
        mirror: root.mirrorInRightToLeft && root.LayoutMirroring.enabled
        smooth: true
        asynchronous: false
        cache: true
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.tappable
        visible: enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.whenTapped.call(null)
    }

    FocusRing { shown: root.tappable && root.activeFocus }
}
