import QtQuick
import Halvix

// Joins a server its owner shared, from a link or a pasted key. Joining is always the
// user's own press of the button, under the warning about trusting the server's operator.
BaseScreen {
    id: screen

    property var deepLinkData: null

    objectName: "joinPrivateServer.screen"
    title: qsTrId("join_private_server")

    function closeToRoot() {
        while (AppRouter.depth > 1 && AppRouter.pop()) {}
    }

    function showTrustDialog() {
        AppDialog.customDialog(Qt.resolvedUrl("TrustDialogContent.qml"), [
            { text: qsTrId("got_it"), onPressed: (id) => AppRouter.closeEntry(id) }
        ])
    }

    function showSuccessDialog() {
        const name = nameField.text
        AppDialog.customDialog(Qt.resolvedUrl("ServerReadyDialogContent.qml"), [
            { text: qsTrId("close"), onPressed: (id) => { AppRouter.closeEntry(id); screen.closeToRoot() } },
            { text: qsTrId("go_to_server_locations"), onPressed: (id) => {
                AppRouter.closeEntry(id)
                screen.closeToRoot()
                AppRouter.navigate("/server-selection")
            } }
        ], { message: I18n.fill(qsTrId("private_server_ready_message"), [name]) })
    }

    // The dialog opens after the model's own call has returned.
    Timer {
        id: successLater
        interval: 0
        onTriggered: screen.showSuccessDialog()
    }

    JoinPrivateServerModel {
        id: join
        onServerReady: successLater.restart()
        onJoinFailed: (message) => AppDialog.errorDialog(qsTrId("error"), message)
        onSaveFailed: (message) => AppDialog.errorDialog(qsTrId("error"), message)
    }

    Component.onCompleted: {
        const data = screen.deepLinkData || {}
        nameField.text = join.initialName(data)
        keyField.text = join.initialAccessKey(data)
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

            Rectangle {
                objectName: "joinPrivateServer.warning"
                width: parent.width
                height: warningRow.height + 24
                radius: 8
                color: Theme.colors.bgPromo
                Row {
                    id: warningRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    AppImage { path: "assets/images/warning.svg"; useThemeColor: false; width: 24; height: 24 }
                    LinkText {
                        objectName: "joinPrivateServer.learnMore"
                        width: parent.width - 32
                        plainText: qsTrId("private_server_warning") + " "
                        linkText: qsTrId("learn_more")
                        whenTapped: () => screen.showTrustDialog()
                    }
                }
            }

            AppCard {
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppText { width: parent.width; text: "1. " + qsTrId("name_your_server"); font: Theme.text.titleMedium }
                    AppTextField {
                        id: nameField
                        objectName: "joinPrivateServer.name"
                        width: parent.width
                        label: qsTrId("server_nickname")
                        hintText: qsTrId("server_name")
                        prefixIcon: "assets/images/server.svg"
                        // A name from a link may already be used: say so before the press.
                        autovalidateMode: "always"
                        validator: (value) => join.nameProblem(value)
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
                    AppText { width: parent.width; text: "2.  " + qsTrId("server_access_key"); font: Theme.text.titleMedium }
                    AppTextField {
                        id: keyField
                        objectName: "joinPrivateServer.accessKey"
                        width: parent.width
                        label: qsTrId("access_key")
                        hintText: qsTrId("access_key")
                        prefixIcon: "assets/images/key.svg"
                        suffixIcon: pasteButton
                    }
                    Component {
                        id: pasteButton
                        AppIconButton {
                            objectName: "joinPrivateServer.paste"
                            iconPath: "assets/images/copy.svg"
                            accessibleName: qsTrId("paste")
                            whenPressed: () => {
                                const pasted = join.pastedAccessKey()
                                if (pasted.length > 0)
                                    keyField.text = pasted
                            }
                        }
                    }
                    PrimaryButton {
                        objectName: "joinPrivateServer.join"
                        width: parent.width
                        label: qsTrId("join_server")
                        enabled: join.canJoin(keyField.text, nameField.text)
                        whenPressed: () => join.joinServer(keyField.text, nameField.text)
                    }
                }
            }
        }
    }
}
