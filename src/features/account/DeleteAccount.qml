import QtQuick
import Halvix

// Confirms the deletion of the account with its password.
BaseScreen {
    id: screen
    objectName: "deleteAccount.screen"
    title: qsTrId("delete_account")

    property string typed

    AuthFlowModel { id: flow }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 16
            topPadding: 16

            AppImage {
                anchors.horizontalCenter: parent.horizontalCenter
                path: "assets/images/delete.svg"
                width: 120
                height: 120
            }
            AppText {
                width: parent.width
                text: qsTrId("delete_account_?")
                font: Theme.text.headingMedium
                horizontalAlignment: Text.AlignHCenter
            }
            AppText {
                width: parent.width
                text: qsTrId("delete_account_message")
                font: Theme.text.bodyMedium
                color: Theme.colors.textSecondary
            }
            AppText {
                width: parent.width
                text: qsTrId("delete_account_message_two")
                font: Theme.text.bodyMedium
                color: Theme.colors.textSecondary
            }
            AppTextField {
                objectName: "deleteAccount.password"
                width: parent.width
                label: qsTrId("enter_password_to_confirm")
                prefixIcon: "assets/images/lock.svg"
                obscureText: true
                autocorrect: false
                enableSuggestions: false
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase
                whenChanged: (t) => screen.typed = t
            }
            PrimaryButton {
                objectName: "deleteAccount.confirm"
                width: parent.width
                label: qsTrId("confirm_deletion")
                backgroundColor: Theme.scheme.error
                textColor: Theme.scheme.onError
                enabled: screen.typed.length > 0
                whenPressed: () => flow.deleteAccount(screen.typed)
            }
            SecondaryButton {
                objectName: "deleteAccount.cancel"
                width: parent.width
                label: qsTrId("cancel")
                whenPressed: () => AppRouter.pop()
            }
        }
    }
}
