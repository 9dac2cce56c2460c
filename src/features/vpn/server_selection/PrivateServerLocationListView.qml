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
                            id: ownRow
                            required property var modelData
                            required property int index
                            width: parent.width
                            DividerSpace { width: parent.width; visible: ownRow.index > 0 }
                            AppTile {
                                objectName: "privateServer." + ownRow.modelData.serverName
                                width: parent.width
                                label: ownRow.modelData.serverName
                                leadingPart: Flag { countryCode: ownRow.modelData.countryCode; width: 40; height: 28 }
                                subtitlePart: Column {
                                    AppText { text: ownRow.modelData.subtitle; font: Theme.text.labelLarge; color: Theme.colors.textSecondary }
                                    AppText {
                                        visible: ownRow.modelData.protocol.length > 0
                                        text: ownRow.modelData.protocol
                                        font: Theme.text.labelLarge
                                        color: Theme.colors.textSecondary
                                    }
                                }
                                whenPressed: () => root.selection.pickPrivateServer(ownRow.modelData.serverName, false)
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
                                id: joinedRow
                                required property var modelData
                                width: parent.width
                                AppTile {
                                    objectName: "joinedServer." + joinedRow.modelData.serverName
                                    width: parent.width
                                    label: joinedRow.modelData.serverName
                                    leadingPart: Flag { countryCode: joinedRow.modelData.countryCode; width: 40; height: 28 }
                                    subtitlePart: AppText {
                                        text: joinedRow.modelData.subtitle
                                        font: Theme.text.labelLarge
                                        color: Theme.colors.textSecondary
                                    }
                                    whenPressed: () => root.selection.pickPrivateServer(joinedRow.modelData.serverName, true)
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
