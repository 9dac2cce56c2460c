import QtQuick
import Halvix

// The password of the address to sign in with; opened from the account screen it asks for
// the current password before an e-mail change.
BaseScreen {
    id: screen
    objectName: "signInPassword.screen"

    property string email
    property bool fromChangeEmail: false
    property string typed
    property bool hidden: true

    AuthFlowModel {
        id: flow
        email: screen.email
        fromChangeEmail: screen.fromChangeEmail
    }

    EnterKeyShortcut {
        anchors.fill: parent
        onEntered: flow.enterSignInPassword(screen.typed)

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
                    text: (screen.fromChangeEmail ? qsTrId("change_email") : qsTrId("welcome_to_halvix"))
                    font: Theme.text.headingMedium
                    horizontalAlignment: Text.AlignHCenter
                }
                EmailTag {
                    anchors.horizontalCenter: parent.horizontalCenter
                    email: screen.email
                }
                PasswordField {
                    objectName: "signInPassword.password"
                    label: qsTrId("enter_password")
                    autofocus: true
                    hidden: screen.hidden
                    whenToggled: () => screen.hidden = !screen.hidden
                    whenChanged: (t) => screen.typed = t
                    whenSubmitted: (t) => flow.enterSignInPassword(t)
                }
                AppText {
                    width: parent.width
                    visible: !screen.fromChangeEmail
                    text: qsTrId("if_you_have_not_set_password")
                    font: Theme.text.bodySmall
                    color: Theme.colors.textDisabled
                }
                AppText {
                    width: parent.width
                    visible: screen.fromChangeEmail
                    text: qsTrId("confirm_password_to_continue")
                    font: Theme.text.bodyMedium
                }
                PrimaryButton {
                    objectName: "signInPassword.continue"
                    width: parent.width
                    label: qsTrId("continue")
                    enabled: screen.typed.length > 0
                    whenPressed: () => flow.signInWithPassword(screen.typed)
                }
                AppTextButton {
                    objectName: "signInPassword.forgot"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: qsTrId("forgot_password")
                    whenPressed: () => flow.forgotPassword()
                }
            }
        }
    }
}
