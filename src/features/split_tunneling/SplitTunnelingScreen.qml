import QtQuick
import Halvix

// The split-tunnelling switch and, while it is on, the two lists with their counts.
BaseScreen {
    id: screen

    objectName: "splitTunneling.screen"
    title: qsTrId("split_tunneling")

    SplitTunnelingModel { id: overview }

    Column {
        width: parent.width
        topPadding: 16

        AppCard {
            width: parent.width

            Column {
                width: parent.width

                AppTile {
                    id: switchTile
                    objectName: "splitTunneling.switchTile"
                    width: parent.width
                    label: qsTrId("split_tunneling")
                    textFont: Qt.font({ family: Theme.text.bodyMedium.family, pixelSize: 16, weight: Font.DemiBold })
                    subtitlePart: Item {
                        height: switchSubtitle.height
                        AppText {
                            id: switchSubtitle
                            text: qsTrId("add_apps_websites_bypass_vpn")
                            font: Theme.text.labelMedium
                            color: Theme.colors.textTertiary
                            elide: Text.ElideRight
                            wrapMode: Text.NoWrap
                            width: switchTile.width - 120
                        }
                    }
                    trailingPart: SwitchButton {
                        objectName: "splitTunneling.switch"
                        value: overview.on
                        activeColor: Theme.scheme.splitTunnelingSwitchOn
                        Accessible.name: qsTrId("split_tunneling")
                        whenChanged: (on) => overview.setOn(on)
                    }
                    whenPressed: () => overview.setOn(!overview.on)
                }

                Column {
                    width: parent.width
                    visible: overview.on

                    DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16 }
                    SplitTunnelingTile {
                        objectName: "splitTunneling.apps"
                        width: parent.width
                        label: qsTrId("apps")
                        iconPath: "assets/images/keypad.svg"
                        value: I18n.fill(qsTrId("count_added"), [overview.appsCount])
                        whenPressed: () => AppRouter.navigate("/apps-split-tunneling")
                    }
                    DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16 }
                    SplitTunnelingTile {
                        objectName: "splitTunneling.websites"
                        width: parent.width
                        label: qsTrId("websites")
                        iconPath: "assets/images/world.svg"
                        value: I18n.fill(qsTrId("count_added"), [overview.websitesCount])
                        whenPressed: () => AppRouter.navigate("/website-split-tunneling")
                    }
                }
            }
        }
    }
}
