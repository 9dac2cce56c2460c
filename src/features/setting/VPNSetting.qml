import QtQuick
import Halvix

// The VPN settings: where traffic leaves, the routing mode, split tunnelling, ad blocking,
// private servers and anonymous usage data.
BaseScreen {
    id: screen

    objectName: "vpnSetting.screen"
    title: qsTrId("vpn_settings")
    padded: false

    VpnSettingModel { id: vpn }

    // Servers set up, joined or removed meanwhile show when the page is on top again.
    Connections {
        target: AppRouter
        function onDepthChanged() {
            if (AppRouter.topRouteName === "VPNSetting")
                vpn.refresh()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: list.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: list
            x: 16
            width: flick.width - 32
            spacing: 16
            topPadding: 16
            bottomPadding: 16

            AppCard {
                width: parent.width
                height: locations.height
                Column {
                    id: locations
                    width: parent.width
                    ForwardEntry {
                        objectName: "vpnSetting.serverLocations"
                        label: qsTrId("server_locations")
                        leadingIcon: "assets/images/location.svg"
                        whenPressed: () => AppRouter.navigate("/server-selection")
                    }
                    DividerSpace { width: parent.width }
                    ForwardEntry {
                        objectName: "vpnSetting.routingMode"
                        label: qsTrId("routing_mode")
                        leadingIcon: "assets/images/route.svg"
                        value: (vpn.smartRouting ? qsTrId("smart_routing") : qsTrId("full_tunnel"))
                        whenPressed: () => AppRouter.navigate("/smart-routing")
                    }
                    DividerSpace { width: parent.width }
                    ForwardEntry {
                        objectName: "vpnSetting.splitTunneling"
                        label: qsTrId("split_tunneling")
                        leadingIcon: "assets/images/keypad.svg"
                        whenPressed: () => AppRouter.navigate("/split-tunneling")
                    }
                }
            }

            AppCard {
                width: parent.width
                height: blockAds.height
                SwitchEntry {
                    id: blockAds
                    objectName: "vpnSetting.blockAds"
                    label: qsTrId("block_ads")
                    leadingIcon: "assets/images/block_ads.svg"
                    subtitleText: qsTrId("only_active")
                    switchedOn: vpn.blockAds
                    whenSwitched: (on) => vpn.setBlockAds(on)
                    whenPressed: () => vpn.toggleBlockAds()
                }
            }

            AppCard {
                width: parent.width
                height: privateServers.height
                Column {
                    id: privateServers
                    width: parent.width
                    ForwardEntry {
                        objectName: "vpnSetting.setupPrivateServer"
                        label: qsTrId("setup_private_server")
                        leadingIcon: "assets/images/server.svg"
                        whenPressed: () => AppRouter.navigate("/private-server-setup")
                    }
                    DividerSpace { width: parent.width }
                    ForwardEntry {
                        objectName: "vpnSetting.joinPrivateServer"
                        label: qsTrId("join_private_server")
                        leadingIcon: "assets/images/join_server.svg"
                        whenPressed: () => AppRouter.navigate("/join-private-server")
                    }
                    DividerSpace { width: parent.width; visible: vpn.hasPrivateServers }
                    ForwardEntry {
                        objectName: "vpnSetting.managePrivateServers"
                        visible: vpn.hasPrivateServers
                        label: qsTrId("manage_private_servers")
                        leadingIcon: "assets/images/setting_server.svg"
                        whenPressed: () => AppRouter.navigate("/manage-private-server")
                    }
                }
            }

            DividerSpace { width: parent.width }

            AppCard {
                width: parent.width
                height: usageData.height
                SwitchEntry {
                    id: usageData
                    objectName: "vpnSetting.anonymousUsageData"
                    label: qsTrId("anonymous_usage_data")
                    leadingIcon: "assets/images/assessment.svg"
                    subtitleText: qsTrId("helps_improve_halvix_performance")
                    subtitleLines: 2
                    minHeight: 72
                    switchedOn: vpn.telemetryConsent
                    whenSwitched: (on) => vpn.setAnonymousUsageData(on)
                }
            }
        }
    }
}
