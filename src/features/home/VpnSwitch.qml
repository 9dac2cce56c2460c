import QtQuick
import Halvix

// The big connect switch. On exactly while connected; while connecting or disconnecting the
// knob spins and cannot be used. The track colour follows the tunnel state.
Item {
    id: root

    required property HomeScreenModel home
    readonly property bool value: home.connected
    readonly property int status: VpnNotifier.status
    // In a right-to-left language the switch is mirrored: "on" is towards the start of the line.
    readonly property bool mirrored: LayoutMirroring.enabled

    objectName: "vpn.switch." + home.statusName
    implicitWidth: 140
    implicitHeight: 80
    enabled: !home.busy
    Accessible.role: Accessible.CheckBox
    Accessible.checked: value
    Accessible.name: qsTrId("vpn_status")
    // Keyboard and screen reader flip it as a tap on the knob does.
    activeFocusOnTab: true
    Accessible.focusable: true
    Accessible.onPressAction: root.tap()
    Accessible.onToggleAction: root.tap()
    Keys.onSpacePressed: root.tap()
    Keys.onReturnPressed: root.tap()
    Keys.onEnterPressed: root.tap()

    function tap() {
        if (root.enabled)
            root.home.switchTapped()
    }

    Rectangle {
        objectName: "vpn.track"
        anchors.fill: parent
        radius: height / 2
        // connected, disconnected, connecting, disconnecting, error
        color: [Theme.colors.statusInfoBorder, Theme.scheme.switchInactive, Theme.scheme.switchInactive,
                Theme.colors.textTertiary, Theme.colors.textTertiary][root.status]
    }

    // A click anywhere flips it: on the other half it moves the switch there, on the knob's
    // own half it counts as a tap on the knob.
    MouseArea {
        objectName: "vpn.track.tapArea"
        anchors.fill: parent
        enabled: root.enabled
        onClicked: (mouse) => {
            const position = root.mirrored ? mouse.x < width / 2 : mouse.x > width / 2
            if (position !== root.value)
                root.home.switchMoved(position)
            else
                root.tap()
        }
    }

    Rectangle {
        id: knob
        objectName: "vpn.toggle"
        width: root.height - 20
        height: width
        radius: width / 2
        y: 10
        x: root.value !== root.mirrored ? root.width - width - 10 : 10
        color: root.home.busy ? "transparent" : Theme.colors.actionToggleKnobBg
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutCirc } }

        ProgressArc {
            anchors.fill: parent
            anchors.margins: 6
            visible: root.home.busy
            color: Theme.colors.actionToggleKnobBg
            strokeWidth: 5
        }

        MouseArea {
            anchors.fill: parent
            enabled: !root.home.busy
            onClicked: root.home.switchTapped()
        }
    }

    FocusRing { shown: root.activeFocus; controlRadius: root.height / 2 }
}
