import QtQuick
import Halvix

// A card for one routing mode: a radio mark, the mode's title and tag, and its description.
// A tap anywhere on it calls `whenTapped`.
Rectangle {
    id: root

    property bool smart: true
    property bool selected: false
    property var whenTapped: null

    readonly property string title: smart ? qsTrId("smart_routing") : qsTrId("full_tunnel")
    readonly property string tag: smart ? qsTrId("fastest") : qsTrId("traditional_vpn_mode")
    readonly property string description: smart ? qsTrId("smart_routing_description")
                                                : qsTrId("traditional_vpn_mode_description")

    implicitHeight: content.implicitHeight + 32
    radius: 16
    color: selected ? Theme.colors.bgHover : Theme.colors.bgElevated
    border.width: selected ? 3 : 1
    border.color: selected ? Theme.colors.borderInputFocus : Theme.colors.bgCallout
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected
    Accessible.name: title
    Accessible.onPressAction: if (typeof root.whenTapped === "function") root.whenTapped.call(null)
    Accessible.onToggleAction: if (typeof root.whenTapped === "function") root.whenTapped.call(null)

    Behavior on color { ColorAnimation { duration: 250 } }
    Behavior on border.color { ColorAnimation { duration: 250 } }
    Behavior on border.width { NumberAnimation { duration: 250 } }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof root.whenTapped === "function") root.whenTapped.call(null)
    }

    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        spacing: 4

        Row {
            id: firstLine
            width: parent.width
            spacing: 0

            AppRadioButton {
                id: radio
                anchors.verticalCenter: parent.verticalCenter
                value: true
                groupValue: root.selected
                whenChanged: () => { if (typeof root.whenTapped === "function") root.whenTapped.call(null) }
                label: root.title
            }
            Item { width: 16; height: 1 }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, firstLine.width - radio.width - 24 - tag.width)
                text: root.title
                font: Theme.text.titleMedium
                color: Theme.colors.textPrimary
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
            Item { width: 8; height: 1 }
            Rectangle {
                id: tag
                anchors.verticalCenter: parent.verticalCenter
                width: tagText.implicitWidth + 20
                height: tagText.implicitHeight + 6
                radius: 8
                color: Theme.colors.statusInfoBg
                border.width: 1
                border.color: Theme.colors.statusInfoBorder
                AppText {
                    id: tagText
                    anchors.centerIn: parent
                    text: root.tag
                    font: Theme.text.labelMedium
                    color: Theme.colors.borderInputFocus
                    wrapMode: Text.NoWrap
                }
            }
        }
        AppText {
            width: parent.width
            // Under the title, past the radio mark, on whichever side the layout starts.
            leftPadding: LayoutMirroring.enabled ? 0 : 38
            rightPadding: LayoutMirroring.enabled ? 38 : 0
            text: root.description
            font: Theme.text.bodyMedium
            color: Theme.colors.textSecondary
        }
    }
}
