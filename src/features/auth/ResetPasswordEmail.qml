import QtQuick
import Halvix

// The address whose password is to be reset; a code is sent to it.
BaseScreen {
    id: screen
    objectName: "resetPasswordEmail.screen"

    property var email
    property string address: screen.email ?? ""

    AuthFlowModel { id: flow }

    EnterKeyShortcut {
        anchors.fill: parent
        onEntered: flow.enterResetPasswordEmail(screen.address)

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight
            clip: true

            Column {
                id: column
                width: parent.width
                spacing: 16
                topPadding: 24

                AppText {
                    width: parent.width
                    text: qsTrId("reset_your_password")
                    font: Theme.text.headingMedium
                }
                AppText {
                    width: parent.width
                    text: qsTrId("reset_password_email_message")
                    font: Theme.text.bodyMedium
                    color: Theme.colors.textSecondary
                }
                AppTextField {
                    objectName: "resetPasswordEmail.email"
                    width: parent.width
                    label: qsTrId("email")
                    prefixIcon: "assets/images/email.svg"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    autofocus: true
                    text: screen.address
                    autovalidateMode: "always"
                    validator: (t) => AccountForms.emailError(t)
                    whenChanged: (t) => screen.address = t
                    whenSubmitted: (t) => flow.resetPasswordNext(t)
                }
                PrimaryButton {
                    objectName: "resetPasswordEmail.next"
                    width: parent.width
                    label: qsTrId("next")
                    enabled: AccountForms.isValidEmail(screen.address)
                    whenPressed: () => flow.resetPasswordNext(screen.address)
                }
            }
        }
    }
}
