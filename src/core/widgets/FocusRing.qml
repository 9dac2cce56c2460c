import QtQuick
import Halvix

// The keyboard focus mark of a kit control: an outline in the theme's focus colour just
// outside the control. Controls show it while they hold the focus from the keyboard, so a
// mouse click leaves no outline behind.
Rectangle {
    id: root
    property bool shown: false
    // The control's own corner radius; the outline follows it at its distance.
    property real controlRadius: 0
    // The theme's focus colour; a control on a surface of fixed colour gives its own.
    property color ringColor: Theme.scheme.focusRing

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -Theme.focusRingGap
    radius: controlRadius > 0 ? controlRadius + Theme.focusRingGap : 0
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: root.ringColor
    visible: shown
    z: 10
}
