import QtQuick
import Halvix

// Waits for the new server; it can be cancelled, and the end is told in a dialog.
BaseScreen {
    id: screen

    objectName: "privateServerDeploy.screen"
    title: "Deploying Private Server"

    property string serverName

    // A back request (Escape, the app bar's button) while the server is being made asks
    // first: leaving would not stop the deployment, and the user would not see it end.
    function handleBack(): bool {
        if (!deploy.running)
            return false
        AppDialog.customDialog(Qt.resolvedUrl("DeployResultDialogContent.qml"), [
            { text: qsTrId("keep_waiting"), onPressed: (id) => AppRouter.closeEntry(id) },
            { text: qsTrId("cancel_server_deployment"), onPressed: (id) => { AppRouter.closeEntry(id); deploy.cancelDeployment() } }
        ], {
            imagePath: "assets/images/warning.svg",
            heading: qsTrId("cancel_deployment_question"),
            message: qsTrId("cancel_deployment_question_message")
        })
        return true
    }

    appBar: Component {
        CustomAppBar {
            id: bar
            // Made by the screen's app-bar loader, a child of the screen.
            readonly property PrivateServerDeploy page: parent && parent.parent ? parent.parent as PrivateServerDeploy : null
            titleText: page ? page.title : ""
            leading: Component {
                // Goes through the router's one back request, which asks the page first.
                AppIconButton {
                    objectName: "privateServerDeploy.back"
                    iconPath: "assets/images/arrow_back.svg"
                    mirrorInRightToLeft: true
                    accessibleName: qsTrId("back")
                    whenPressed: () => AppRouter.requestBack()
                }
            }
        }
    }

    function showSuccessDialog() {
        AppDialog.customDialog(Qt.resolvedUrl("DeployResultDialogContent.qml"), [
            { text: qsTrId("close"), onPressed: (id) => { AppRouter.closeEntry(id); deploy.closeToRoot() } },
            { text: qsTrId("go_to_server_locations"), onPressed: (id) => { AppRouter.closeEntry(id); deploy.goToServerLocations() } }
        ], {
            imagePath: "assets/images/green_check.svg",
            heading: qsTrId("private_server_ready"),
            message: I18n.fill(qsTrId("private_server_ready_message"), [screen.serverName])
        })
    }

    function showErrorDialog() {
        AppDialog.customDialog(Qt.resolvedUrl("DeployResultDialogContent.qml"), [
            { text: qsTrId("exit"), onPressed: (id) => { AppRouter.closeEntry(id); deploy.closeToRoot() } },
            { text: qsTrId("retry"), onPressed: (id) => deploy.retry() }
        ], {
            imagePath: "assets/images/error_icon.svg",
            heading: qsTrId("server_setup_failed"),
            message: qsTrId("server_setup_failed_message")
        })
    }

    PrivateServerDeployModel {
        id: deploy
        serverName: screen.serverName
        onDeploymentSucceeded: screen.showSuccessDialog()
        onDeploymentFailed: screen.showErrorDialog()
        onSaveFailed: (message) => AppDialog.errorDialog(qsTrId("error"), message)
    }

    bottomBar: Component {
        Item {
            implicitHeight: cancelButton.implicitHeight + 2 * Theme.defaultPadding
            SecondaryButton {
                id: cancelButton
                objectName: "privateServerDeploy.cancel"
                anchors.fill: parent
                anchors.margins: Theme.defaultPadding
                label: qsTrId("cancel_server_deployment")
                whenPressed: () => deploy.cancelDeployment()
            }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 24
        AppText {
            width: parent.width
            text: qsTrId("private_server_setup_in_progress")
            font: Theme.text.titleMedium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        LoadingIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
        }
    }
}
