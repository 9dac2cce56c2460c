import QtQuick
import Halvix

// Adds a self-installed server from the access key that its software printed.
BaseScreen {
    id: screen

    objectName: "manualSetup.screen"
    title: qsTrId("set_up_your_server")

    function closeToRoot() {
        while (AppRouter.depth > 1 && AppRouter.pop()) {}
    }

    function showSuccessDialog() {
        const name = nameField.text
        AppDialog.customDialog(Qt.resolvedUrl("ServerReadyDialogContent.qml"), [
            { text: qsTrId("close"), onPressed: (id) => { AppRouter.closeEntry(id); screen.closeToRoot() } },
            { text: qsTrId("connect_now"), onPressed: (id) => {
                AppRouter.closeEntry(id)
                setup.connectNow()
                screen.closeToRoot()
            } }
        ], { message: I18n.fill(qsTrId("private_server_ready_message"), [name]) })
    }

    // The dialog opens after the model's own call has returned.
    Timer {
        id: successLater
        interval: 0
        onTriggered: screen.showSuccessDialog()
    }

    ManuallyServerSetupModel {
        id: setup
        onServerReady: successLater.restart()
        onSaveFailed: (message) => AppDialog.errorDialog(qsTrId("error"), message)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: cards.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: cards
            width: parent.width
            spacing: 16

            AppCard {
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText { width: parent.width; text: "1. " + qsTrId("set_up_your_server"); font: Theme.text.titleMedium }
                    PrimaryButton {
                        objectName: "manualSetup.instructions"
                        width: parent.width
                        label: qsTrId("view_instructions_github")
                        iconPath: "assets/images/github.svg"
                        iconColor: Theme.scheme.primaryButtonText
                        whenPressed: () => UrlUtils.openWithSystemBrowser(setup.instructionsUrl)
                    }
                }
            }

            AppCard {
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText { width: parent.width; text: "2. " + qsTrId("name_your_server"); font: Theme.text.titleMedium }
                    AppTextField {
                        id: nameField
                        objectName: "manualSetup.name"
                        width: parent.width
                        label: qsTrId("server_nickname")
                        hintText: qsTrId("server_name")
                        prefixIcon: "assets/images/server.svg"
                        validator: (value) => value.trim().length === 0 ? qsTrId("server_name_cannot_be_empty") : setup.nameProblem(value)
                    }
                    AppText {
                        width: parent.width
                        text: qsTrId("how_server_appears")
                        font: Theme.text.bodySmall
                        color: Theme.colors.textSecondary
                    }
                }
            }

            AppCard {
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText { width: parent.width; text: "3.  " + qsTrId("server_access_key"); font: Theme.text.titleMedium }
                    AppTextField {
                        id: keyField
                        objectName: "manualSetup.accessKey"
                        width: parent.width
                        label: qsTrId("access_key")
                        hintText: qsTrId("access_key")
                        prefixIcon: "assets/images/key.svg"
                        validator: (value) => setup.keyProblem(value)
                    }
                    PrimaryButton {
                        objectName: "manualSetup.verify"
                        width: parent.width
                        label: qsTrId("verify_server")
                        enabled: setup.canVerify(keyField.text, nameField.text)
                        whenPressed: () => setup.verifyServer(keyField.text, nameField.text)
                    }
                }
            }
        }
    }
}
