import QtQuick
import Halvix

// The account: its address (and the way to change it), its devices, sign-out and deletion.
BaseScreen {
    id: screen
    objectName: "account.screen"
    title: qsTrId("account")

    AuthFlowModel { id: flow }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + dangerZone.implicitHeight + 24)
        clip: true

        Item {
            width: flick.width
            height: flick.contentHeight

            Column {
                id: column
                width: parent.width
                spacing: 8
                topPadding: 16

                SectionLabel { text: qsTrId("account_email") }
                AppCard {
                    width: parent.width
                    AppTile {
                        objectName: "account.email"
                        width: parent.width
                        label: flow.displayEmail
                        leadingIcon: "assets/images/email.svg"
                        trailing: Component {
                            AppTextButton {
                                objectName: "account.changeEmail"
                                label: qsTrId("change_email")
                                underline: false
                                whenPressed: () => flow.changeEmail()
                            }
                        }
                    }
                }
                SectionLabel { text: qsTrId("your_devices"); visible: flow.hasRecord }
                UserDevices {
                    width: parent.width
                    flow: flow
                }
                AppCard {
                    width: parent.width
                    visible: flow.userLoggedIn
                    AppTile {
                        objectName: "account.logout"
                        width: parent.width
                        label: qsTrId("logout")
                        leadingIcon: "assets/images/sign_in.svg"
                        whenPressed: () => flow.logout()
                    }
                }
            }

            // Kept at the bottom of the screen, below everything else.
            Column {
                id: dangerZone
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: parent.width
                spacing: 8

                SectionLabel { text: qsTrId("danger_zone") }
                AppCard {
                    width: parent.width
                    AppTile {
                        objectName: "account.delete"
                        width: parent.width
                        label: qsTrId("delete_account")
                        leadingIcon: "assets/images/delete.svg"
                        trailing: Component {
                            AppTextButton {
                                objectName: "account.deleteButton"
                                label: qsTrId("delete")
                                underline: false
                                color: Theme.colors.statusErrorBorder
                                whenPressed: () => flow.openDeleteAccount()
                            }
                        }
                    }
                }
            }
        }
    }
}
