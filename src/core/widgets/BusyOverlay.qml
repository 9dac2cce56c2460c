import QtQuick
import Halvix

// Covers its parent (the whole window) while `shown`: a centred loading indicator on the
// half-transparent scrim, taking every mouse and key event; no animation.
Rectangle {
    id: root

    property bool shown: false
    property Item previousFocus: null

    objectName: "busyOverlay"
    anchors.fill: parent
    z: 2000
    visible: shown
    color: Theme.scheme.scrimOverlay
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    focus: shown
    activeFocusOnTab: false

    onShownChanged: {
        if (shown) {
            previousFocus = Window.activeFocusItem
            forceActiveFocus()
        } else if (previousFocus) {
            previousFocus.forceActiveFocus()
            previousFocus = null
        }
    }

    Keys.onPressed: function(event) { event.accepted = true }
    Keys.onReleased: function(event) { event.accepted = true }
    Keys.onShortcutOverride: function(event) { event.accepted = true }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: function(wheel) { wheel.accepted = true }
    }

    LoadingIndicator {
        anchors.centerIn: parent
    }
}
