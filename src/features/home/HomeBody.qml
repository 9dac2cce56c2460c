import QtQuick
import Halvix

// The home screen's body: the connect switch above three rows (tunnel status, chosen location,
// routing mode).
Item {
    id: body

    required property HomeScreenModel home

    function openServerSelection() { AppRouter.navigate("/server-selection") }

    Item {
        anchors.top: parent.top
        anchors.bottom: tiles.top
        width: parent.width
        VpnSwitch {
            anchors.centerIn: parent
            home: body.home
        }
    }

    Column {
        id: tiles
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 * Theme.heightScale
        width: parent.width
        topPadding: 8

        AppCard {
            width: parent.width
            Column {
                width: parent.width

                SettingTile {
                    id: statusTile
                    objectName: "vpn.status." + body.home.statusName
                    width: parent.width
                    label: qsTrId("vpn_status")
                    accessibleValue: qsTrId(body.home.statusKey)
                    leadingIcon: "assets/images/glob.svg"
                    valuePart: Row {
                        AppText {
                            objectName: "vpn.statusText"
                            text: qsTrId(body.home.statusKey)
                            font: Theme.text.titleMedium
                            wrapMode: Text.NoWrap
                            color: body.home.connected ? Theme.colors.statusSuccessBorder : Theme.colors.textPrimary
                        }
                        AppText {
                            id: ellipsis
                            property bool shortForm: false
                            visible: VpnNotifier.status === 2 // connecting
                            text: shortForm ? "..." : "... "
                            font: Theme.text.titleMedium
                            wrapMode: Text.NoWrap
                            Timer {
                                interval: 1000
                                repeat: true
                                running: ellipsis.visible
                                onTriggered: ellipsis.shortForm = !ellipsis.shortForm
                            }
                        }
                    }
                    actions: [ VPNStatusIndicator { status: VpnNotifier.status } ]
                }

                DividerSpace { width: parent.width }

                SettingTile {
                    objectName: "home.location"
                    width: parent.width
                    label: body.home.locationLabelIsKey ? qsTrId(body.home.locationLabel) : body.home.locationLabel
                    value: qsTrId(body.home.locationValue)
                    subtitle: body.home.locationSubtitle
                    leadingIcon: body.home.locationCountryCode.length > 0 ? null : "assets/images/location.svg"
                    leadingPart: body.home.locationCountryCode.length > 0 ? flagIcon : null
                    whenTapped: body.openServerSelection
                    actions: [
                        AppImage {
                            visible: body.home.locationAutomatic
                            path: "assets/images/bolt.svg"
                            color: Theme.colors.statusWarningBgDot
                            width: visible ? 20 : 0
                            height: 20
                        },
                        AppIconButton {
                            iconPath: "assets/images/arrow_forward.svg"
                            mirrorInRightToLeft: true
                            accessibleName: qsTrId("server_selection")
                            whenPressed: body.openServerSelection
                        }
                    ]
                    Item {
                        id: flagIcon
                        visible: body.home.locationCountryCode.length > 0
                        width: 24
                        height: 24
                        Flag { anchors.centerIn: parent; countryCode: body.home.locationCountryCode }
                    }
                }

                DividerSpace { width: parent.width }

                SettingTile {
                    objectName: "home.routingMode"
                    width: parent.width
                    label: qsTrId("routing_mode")
                    // Bound to the settings holder itself: a change from the tray, or a
                    // refused change put back, shows at once.
                    value: (AppSettingNotifier.smartRouting ? qsTrId("smart_routing") : qsTrId("full_tunnel"))
                    leadingIcon: "assets/images/route.svg"
                    whenTapped: () => AppRouter.navigate("/smart-routing")
                    actions: [
                        AppIconButton {
                            iconPath: "assets/images/arrow_forward.svg"
                            mirrorInRightToLeft: true
                            accessibleName: qsTrId("routing_mode")
                            whenPressed: () => AppRouter.navigate("/smart-routing")
                        }
                    ]
                }
            }
        }
    }
}
