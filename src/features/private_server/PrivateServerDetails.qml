import QtQuick
import Halvix

// The details of a new server: the provider account and project, its location and its name.
BaseScreen {
    id: screen

    objectName: "privateServerDetails.screen"
    title: qsTrId("do_private_server_setup")

    property var accounts: []
    property string provider
    property bool isPreFilled: false
    // The model as the bottom bar (made by the screen's loader) reaches it.
    readonly property PrivateServerDetailsModel detailsModel: details

    PrivateServerDetailsModel {
        id: details
        accounts: screen.accounts
        isPreFilled: screen.isPreFilled
    }

    bottomBar: Component {
        Item {
            id: bar
            readonly property PrivateServerDetails page: parent && parent.parent ? parent.parent as PrivateServerDetails : null
            implicitHeight: startButton.implicitHeight + 2 * Theme.defaultPadding
            PrimaryButton {
                id: startButton
                objectName: "psd.startDeployment"
                anchors.fill: parent
                anchors.margins: Theme.defaultPadding
                label: qsTrId("start_deployment")
                enabled: bar.page !== null && bar.page.detailsModel.startEnabled
                whenPressed: () => bar.page.detailsModel.startDeployment()
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: cards.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: cards
            width: parent.width
            spacing: 16

            AppCard {
                visible: !details.isPreFilled
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText { width: parent.width; text: "1. " + qsTrId("choose_your_account"); font: Theme.text.titleMedium }
                    AppDropdown {
                        objectName: "psd.accountDropdown"
                        width: parent.width
                        label: qsTrId("account")
                        hintText: qsTrId("choose_your_account")
                        iconPath: "assets/images/account_setting.svg"
                        items: details.accounts
                        value: details.selectedAccount
                        whenChanged: (value) => details.chooseAccount(value)
                    }
                }
            }

            AppCard {
                visible: !details.isPreFilled
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText { width: parent.width; text: "2. " + qsTrId("choose_your_project"); font: Theme.text.titleMedium }
                    AppDropdown {
                        objectName: "psd.projectDropdown"
                        width: parent.width
                        label: qsTrId("project")
                        hintText: qsTrId("choose_your_project")
                        iconPath: "assets/images/credit_card.svg"
                        items: details.projects
                        value: details.selectedProject
                        whenChanged: (value) => details.chooseProject(value)
                    }
                }
            }

            AppCard {
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText {
                        width: parent.width
                        text: (details.isPreFilled ? "1. " : "3. ") + qsTrId("choose_your_location")
                        font: Theme.text.titleMedium
                    }
                    AppTextButton {
                        objectName: "psd.chooseLocation"
                        visible: !details.hasLocation
                        label: qsTrId("choose_location")
                        whenPressed: () => details.openLocationPicker()
                    }
                    Item {
                        objectName: "psd.locationTile"
                        visible: details.hasLocation
                        width: parent.width
                        height: Math.max(40, changeButton.implicitHeight)
                        Accessible.role: Accessible.Button
                        Accessible.name: RegionLabel.locationName(details.selectedLocation)
                        Accessible.onPressAction: details.openLocationPicker()

                        MouseArea {
                            anchors.fill: parent
                            onClicked: details.openLocationPicker()
                        }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Flag {
                                anchors.verticalCenter: parent.verticalCenter
                                countryCode: RegionLabel.countryCode(details.selectedLocation)
                                width: 25
                                height: 18
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: RegionLabel.locationName(details.selectedLocation)
                                font: Theme.text.bodyLarge
                            }
                        }
                        AppTextButton {
                            id: changeButton
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: qsTrId("change")
                            whenPressed: () => details.openLocationPicker()
                        }
                    }
                }
            }

            AppCard {
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText {
                        width: parent.width
                        text: (details.isPreFilled ? "2. " : "4. ") + qsTrId("name_your_server")
                        font: Theme.text.titleMedium
                    }
                    AppTextField {
                        objectName: "psd.serverName"
                        width: parent.width
                        label: qsTrId("server_name")
                        hintText: qsTrId("server_name")
                        prefixIcon: "assets/images/server.svg"
                        autovalidateMode: "always"
                        validator: (value) => value.length > 0 && value.trim().length === 0 ? qsTrId("server_name_cannot_be_empty") : details.nameProblem(value)
                        whenChanged: (value) => details.serverName = value
                    }
                    AppText {
                        width: parent.width
                        text: qsTrId("how_server_appears")
                        font: Theme.text.bodySmall
                        color: Theme.colors.textSecondary
                    }
                }
            }
        }
    }
}
