import QtQuick
import Halvix

// The private servers: the user's own ("your_server", shown even when empty) and, when there
// are any, the joined ones. No row is drawn as selected.
Flickable {
    id: root

    required property ServerSelectionModel selection

    objectName: "serverSelection.privateServers"
    contentHeight: content.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        width: root.width
        bottomPadding: 16

        Column {
            visible: !root.selection.hasPrivateServers
            width: parent.width
            spacing: 16
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("no_private_server_setup_yet")
            }
            PrimaryButton {
                x: 16
                width: parent.width - 32
                label: qsTrId("setup_private_server")
                whenPressed: () => AppRouter.navigate("/vpn-setting")
            }
        }

        Column {
            visible: root.selection.hasPrivateServers
            width: parent.width

            Item { width: 1; height: 16 }
            HeaderText { x: 16; text: qsTrId("your_server") }
            Item { width: 1; height: 8 }
            AppCard {
                x: 16
                width: parent.width - 32
                Column {
                    width: parent.width
                    Repeater {
                        model: root.selection.ownServers
                        Column {
                            required property var modelData
                            required property int index
                            width: parent.width
                            DividerSpace { width: parent.width; visible: index > 0 }
                            AppTile {
                                objectName: "privateServer." + modelData.serverName
                                width: parent.width
                                label: modelData.serverName
                                leadingIcon: bigFlag
                                subtitle: ownSubtitle
                                whenPressed: () => root.selection.pickPrivateServer(modelData.serverName, false)
                                Component { id: bigFlag; Flag { countryCode: modelData.countryCode; width: 40; height: 28 } }
                                Component {
                                    id: ownSubtitle
                                    Column {
                                        AppText { text: modelData.subtitle; font: Theme.text.labelLarge; color: Theme.colors.textSecondary }
                                        AppText {
                                            visible: modelData.protocol.length > 0
                                            text: modelData.protocol
                                            font: Theme.text.labelLarge
                                            color: Theme.colors.textSecondary
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Column {
                visible: root.selection.joinedServers.length > 0
                width: parent.width
                Item { width: 1; height: 16 }
                HeaderText { x: 16; text: qsTrId("joined_servers") }
                Item { width: 1; height: 8 }
                AppCard {
                    x: 16
                    width: parent.width - 32
                    Column {
                        width: parent.width
                        Repeater {
                            model: root.selection.joinedServers
                            Column {
                                required property var modelData
                                width: parent.width
                                AppTile {
                                    objectName: "joinedServer." + modelData.serverName
                                    width: parent.width
                                    label: modelData.serverName
                                    leadingIcon: joinedFlag
                                    subtitle: joinedSubtitle
                                    whenPressed: () => root.selection.pickPrivateServer(modelData.serverName, true)
                                    Component { id: joinedFlag; Flag { countryCode: modelData.countryCode; width: 40; height: 28 } }
                                    Component {
                                        id: joinedSubtitle
                                        AppText { text: modelData.subtitle; font: Theme.text.labelLarge; color: Theme.colors.textSecondary }
                                    }
                                }
                                DividerSpace { width: parent.width }
                            }
                        }
                    }
                }
            }
        }
    }
}
