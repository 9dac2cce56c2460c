import QtQuick
import Halvix

// The settings menu. Which account cards it holds follows the stored account state.
BaseScreen {
    id: screen

    objectName: "setting.screen"
    title: qsTrId("settings")
    padded: false

    SettingMenuModel { id: menu }

    // Back from the account pages, the stored account may have changed.
    Connections {
        target: AppRouter
        function onDepthChanged() {
            if (AppRouter.topRouteName === "Setting")
                menu.refresh()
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

            Item { width: 1; height: 16 }
            AppCard {
                objectName: "setting.accountCard"
                width: parent.width
                height: account.height
                MenuEntry {
                    id: account
                    objectName: "setting.account"
                    label: qsTrId("account")
                    leadingIcon: "assets/images/account_setting.svg"
                    subtitlePart: menu.accountEmail.length > 0 ? emailText : null
                    whenPressed: () => menu.tap("account")
                    SubtitleText {
                        id: emailText
                        visible: account.subtitlePart === emailText
                        text: menu.accountEmail
                        color: Theme.colors.textLink
                    }
                }
            }

            Item { width: 1; height: 16; visible: menu.showSignIn }
            AppCard {
                objectName: "setting.signInCard"
                visible: menu.showSignIn
                width: parent.width
                height: signIn.height
                MenuEntry {
                    id: signIn
                    label: qsTrId("sign_in")
                    leadingIcon: "assets/images/sign_in.svg"
                    whenPressed: () => menu.tap("signIn")
                }
            }

            Item { width: 1; height: 16 }
            AppCard {
                objectName: "setting.preferencesCard"
                width: parent.width
                height: preferences.height
                Column {
                    id: preferences
                    width: parent.width
                    MenuEntry {
                        objectName: "setting.vpnSettings"
                        label: qsTrId("vpn_settings")
                        leadingIcon: "assets/images/glob.svg"
                        whenPressed: () => menu.tap("vpnSetting")
                    }
                    DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16 }
                    MenuEntry {
                        objectName: "setting.language"
                        label: qsTrId("language")
                        value: menu.languageName
                        leadingIcon: "assets/images/translate.svg"
                        whenPressed: () => menu.tap("language")
                    }
                    DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16 }
                    MenuEntry {
                        objectName: "setting.appearance"
                        label: qsTrId("appearance")
                        value: qsTrId(menu.appearanceKey)
                        leadingIcon: "assets/images/theme.svg"
                        whenPressed: () => menu.tap("appearance")
                    }
                }
            }

            Item { width: 1; height: 16 }
            AppCard {
                objectName: "setting.supportCard"
                width: parent.width
                height: support.height
                Column {
                    id: support
                    width: parent.width
                    MenuEntry {
                        objectName: "setting.support"
                        label: qsTrId("support")
                        leadingIcon: "assets/images/support.svg"
                        whenPressed: () => menu.tap("support")
                    }
                    DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16 }
                    MenuEntry {
                        objectName: "setting.checkForUpdates"
                        label: qsTrId("check_for_updates")
                        leadingIcon: "assets/images/update.svg"
                        whenPressed: () => menu.tap("checkForUpdates")
                    }
                }
            }

            Item { width: 1; height: 16; visible: menu.showLogout }
            AppCard {
                objectName: "setting.logoutCard"
                visible: menu.showLogout
                width: parent.width
                height: logout.height
                MenuEntry {
                    id: logout
                    label: qsTrId("logout")
                    leadingIcon: "assets/images/sign_in.svg"
                    whenPressed: () => menu.askLogout()
                }
            }

            Item { width: 1; height: 16 }
            AppCard {
                objectName: "setting.developerCard"
                width: parent.width
                height: developer.height
                MenuEntry {
                    id: developer
                    label: qsTrId("developer_mode")
                    leadingIcon: "assets/images/developer_board.svg"
                    whenPressed: () => menu.openDeveloperMode()
                }
            }

            Item { width: 1; height: 16 }
            SectionLabel {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                leftPadding: 16
                text: qsTrId("halvix_projects")
                font: Theme.text.labelLarge
            }
            Item { width: 1; height: 4 }
            AppCard {
                objectName: "setting.farwindCard"
                width: parent.width
                height: farwind.height
                MenuEntry {
                    id: farwind
                    objectName: "setting.farwind"
                    minHeight: 72
                    label: qsTrId("farwind")
                    leadingIcon: "assets/images/halvix_logo_round.svg"
                    iconUseThemeColor: false
                    subtitle: farwindSubtitle
                    trailing: outsideIcon
                    whenPressed: () => menu.openFarwind()
                    Component {
                        id: farwindSubtitle
                        SubtitleText {
                            text: qsTrId("help_fight_global_internet_censorship")
                        }
                    }
                    Component {
                        id: outsideIcon
                        AppImage { path: "assets/images/outside_brower.svg"; color: Theme.scheme.icon; width: 24; height: 24 }
                    }
                }
            }
            Item { width: 1; height: 16 }
        }
    }
}
