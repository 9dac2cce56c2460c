import QtQuick
import QtQuick.Templates as T
import Halvix

// The big connect switch. On exactly while connected; while connecting or disconnecting the
// knob spins and cannot be used. The track colour follows the tunnel state.
T.AbstractButton {
    id: root

    required property HomeScreenModel home
    readonly property bool value: home.connected
    readonly property int status: VpnNotifier.status

    objectName: "vpn.switch." + home.statusName
    implicitWidth: 140
    implicitHeight: 80
    enabled: !home.busy
    Accessible.role: Accessible.CheckBox
    Accessible.checked: value
    Accessible.name: I18n.tr("vpn_status")

    // A tap beside the knob, or a drag to the other side, moves the switch there.
    onClicked: {
        const position = knobArea.lastX > width / 2
        if (position !== value)
            home.switchMoved(position)
    }

    background: Rectangle {
        objectName: "vpn.track"
        radius: height / 2
        // connected, disconnected, connecting, disconnecting, error
        color: [Theme.colors.statusInfoBorder, Theme.scheme.switchInactive, Theme.scheme.switchInactive,
                Theme.colors.textTertiary, Theme.colors.textTertiary][root.status]
    }

    Rectangle {
        id: knob
        objectName: "vpn.toggle"
        width: root.height - 20
        height: width
        radius: width / 2
        y: 10
        x: root.value ? root.width - width - 10 : 10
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

    // Remembers where the press was, to tell which half was tapped.
    MouseArea {
        id: knobArea
        property real lastX: 0
        anchors.fill: parent
        z: -1
        enabled: root.enabled
        onPressed: (mouse) => { lastX = mouse.x; mouse.accepted = false }
    }
}
