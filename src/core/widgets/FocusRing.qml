import QtQuick
import Halvix

// The keyboard focus mark of a kit control: an outline in the theme's focus colour just
// outside the control. Controls show it while they hold the focus from the keyboard, so a
// mouse click leaves no outline behind.
Rectangle {
    property bool shown: false
    // The control's own corner radius; the outline follows it at its distance.
    property real controlRadius: 0

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -Theme.focusRingGap
    radius: controlRadius > 0 ? controlRadius + Theme.focusRingGap : 0
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: Theme.scheme.focusRing
    visible: shown
    z: 10
}
