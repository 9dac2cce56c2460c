import QtQuick
import Halvix

// Waits for the new server; it can be cancelled, and the end is told in a dialog.
BaseScreen {
    id: screen

    objectName: "privateServerDeploy.screen"
    title: "Deploying Private Server"

    property string serverName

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
