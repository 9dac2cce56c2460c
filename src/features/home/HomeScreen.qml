import QtQuick
import Halvix

// The first screen: the connect switch above three rows (tunnel status, chosen location,
// routing mode). Every decision lives in HomeScreenModel.
BaseScreen {
    id: screen

    objectName: "home.screen"
    padded: false

    function openServerSelection() { AppRouter.navigate("/server-selection") }

    function showConsentDialog() {
        AppDialog.customDialog(Qt.resolvedUrl("TelemetryDialogContent.qml"), [
            { text: qsTrId("dont_allow"), style: "muted", onPressed: (id) => { AppRouter.closeEntry(id); homeModel.answerTelemetry(false) } },
            { text: qsTrId("allow"), onPressed: (id) => { AppRouter.closeEntry(id); homeModel.answerTelemetry(true) } }
        ])
    }

    HomeScreenModel {
        id: homeModel
        onOpenOnboarding: AppRouter.navigate("/intro")
        // Signed out, the account road starts at the sign-in page.
        onOpenAccount: AppRouter.navigate(AppSettingNotifier.userLoggedIn ? "/account" : "/sign-in-email")
        onShowTelemetryDialog: consentLater.restart()
    }

    // Both run after the call that asked for them has returned: the model hears of the screen
    // once it is built, and the dialog opens outside the model's signal. At start-up the
    // screen is built before the window shows, so the introduction a first start opens comes
    // with the window's first frame instead of sliding in over it.
    Component.onCompleted: homeModel.screenBuilt()
    Timer {
        id: consentLater
        interval: 0
        onTriggered: screen.showConsentDialog()
    }

    appBar: Component {
        Column {
            CustomAppBar {
                width: parent.width
                leading: Component {
                    AppIconButton {
                        objectName: "home.menu"
                        iconPath: "assets/images/menu.svg"
                        accessibleName: qsTrId("settings")
                        whenPressed: () => AppRouter.navigate("/setting")
                    }
                }
                title: Component { HalvixLogo { color: Theme.colors.textPrimary } }
                actions: [
                    AppIconButton {
                        objectName: "home.account"
                        iconPath: "assets/images/account_circle.svg"
                        accessibleName: qsTrId("account")
                        whenPressed: () => homeModel.accountTapped()
                    }
                ]
            }
            DividerSpace { width: parent.width }
        }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        Item {
            anchors.top: parent.top
            anchors.bottom: tiles.top
            width: parent.width
            VpnSwitch {
                anchors.centerIn: parent
                home: homeModel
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
                        objectName: "vpn.status." + homeModel.statusName
                        width: parent.width
                        label: qsTrId("vpn_status")
                        accessibleValue: qsTrId(homeModel.statusKey)
                        leadingIcon: "assets/images/glob.svg"
                        valuePart: Row {
                            AppText {
                                objectName: "vpn.statusText"
                                text: qsTrId(homeModel.statusKey)
                                font: Theme.text.titleMedium
                                wrapMode: Text.NoWrap
                                color: homeModel.connected ? Theme.colors.statusSuccessBorder : Theme.colors.textPrimary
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
                        label: homeModel.locationLabelIsKey ? qsTrId(homeModel.locationLabel) : homeModel.locationLabel
                        value: qsTrId(homeModel.locationValue)
                        subtitle: homeModel.locationSubtitle
                        leadingIcon: homeModel.locationCountryCode.length > 0 ? null : "assets/images/location.svg"
                        leadingPart: homeModel.locationCountryCode.length > 0 ? flagIcon : null
                        whenTapped: screen.openServerSelection
                        actions: [
                            AppImage {
                                visible: homeModel.locationAutomatic
                                path: "assets/images/bolt.svg"
                                color: Theme.colors.statusWarningBgDot
                                width: visible ? 20 : 0
                                height: 20
                            },
                            AppIconButton {
                                iconPath: "assets/images/arrow_forward.svg"
                                mirrorInRightToLeft: true
                                accessibleName: qsTrId("server_selection")
                                whenPressed: screen.openServerSelection
                            }
                        ]
                        Item {
                            id: flagIcon
                            visible: homeModel.locationCountryCode.length > 0
                            width: 24
                            height: 24
                            Flag { anchors.centerIn: parent; countryCode: homeModel.locationCountryCode }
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
}
