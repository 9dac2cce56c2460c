import QtQuick
import QtQuick.Templates as T
import Halvix

// A two-position toggle that never changes its own value: a click anywhere on it (knob
// included), Space or Enter, and the screen reader's press or toggle ask for the opposite
// value; dragging the knob to the other half asks for that half's value. The caller sets
// `value`.
// A checkable check box underneath: Qt 6.4 Controls replace a role set in QML with their own
// when a screen reader connects, and only a checkable button reports "check box". Its own
// toggle never moves the state (`nextCheckState`), as the caller owns the value.
T.CheckBox {
    id: root

    property bool value: false
    property var whenChanged: null
    property color activeColor: Theme.scheme.switchActive

    objectName: "switchButton"
    checkable: true
    checked: value
    nextCheckState: function() { return root.checkState }
    indicator: null
    enabled: typeof whenChanged === "function"
    hoverEnabled: true
    implicitWidth: 70
    implicitHeight: 40 * Theme.heightScale
    Accessible.role: Accessible.CheckBox
    Accessible.checked: value
    Accessible.name: text

    function request(position) {
        if (typeof whenChanged === "function")
            root.whenChanged.call(null, position)
    }

    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Accessible.onToggleAction: if (root.enabled) root.clicked()

    // Space, Enter and the screen reader end here; the pointer goes through dragArea.
    onClicked: request(!value)

    contentItem: null
    background: Rectangle {
        objectName: "track"
        radius: 100
        color: root.value ? root.activeColor : Theme.scheme.switchInactive
        opacity: root.enabled ? 1 : 0.5
    }

    Rectangle {
        id: knobShadow
        x: knob.x
        y: knob.y + 2
        width: knob.width
        height: knob.height
        radius: width / 2
        color: Theme.scheme.switchKnobShadow
    }
    Rectangle {
        id: knob
        objectName: "knob"
        // In a right-to-left layout the switch is mirrored: "on" is at the left.
        readonly property bool mirrored: root.LayoutMirroring.enabled
        readonly property real offX: mirrored ? root.width - 5 - width : 5
        readonly property real onX: mirrored ? 5 : root.width - 5 - width
        width: 30
        height: 30
        radius: 15
        y: (root.height - height) / 2
        x: root.value ? onX : offX
        color: Theme.scheme.switchKnob
        Behavior on x {
            enabled: !dragArea.drag.active
            NumberAnimation { duration: 200; easing.type: Easing.InOutCirc }
        }
    }

    MouseArea {
        id: dragArea
        anchors.fill: parent
        enabled: root.enabled
        drag.target: knob
        drag.axis: Drag.XAxis
        drag.minimumX: Math.min(knob.offX, knob.onX)
        drag.maximumX: Math.max(knob.offX, knob.onX)
        drag.threshold: 4
        property bool dragged: false
        onPressed: {
            dragged = false
            root.forceActiveFocus(Qt.MouseFocusReason)
        }
        onPositionChanged: if (drag.active) dragged = true
        onReleased: {
            if (dragged) {
                const onSide = (knob.x + knob.width / 2 > root.width / 2) !== knob.mirrored
                // Put the knob back where the value says; the caller moves it.
                knob.x = Qt.binding(function() { return root.value ? knob.onX : knob.offX })
                if (onSide !== root.value)
                    root.request(onSide)
            }
        }
        // A click lands anywhere on the switch, the knob included; a release outside it
        // does nothing, as with any button.
        onClicked: if (!dragged) root.request(!root.value)
    }

    FocusRing { shown: root.visualFocus; controlRadius: root.height / 2 }
}
