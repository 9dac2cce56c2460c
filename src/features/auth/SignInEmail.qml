import QtQuick
import Halvix

// The first sign-in page: the account's address, and the way to make an account.
BaseScreen {
    id: screen
    objectName: "signInEmail.screen"

    property string address

    AuthFlowModel { id: flow }
    OAuthResultHandler { id: oauthResult }

    EnterKeyShortcut {
        anchors.fill: parent
        onEntered: flow.enterSignInEmail(screen.address)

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
                    text: qsTrId("sign_in_to_your_account")
                    font: Theme.text.headingMedium
                }
                AppText {
                    width: parent.width
                    text: qsTrId("sign_in_with_email_message")
                    font: Theme.text.bodyMedium
                    color: Theme.colors.textSecondary
                }
                AppTextField {
                    id: emailField
                    objectName: "signInEmail.email"
                    width: parent.width
                    label: qsTrId("email")
                    prefixIcon: "assets/images/email.svg"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    autofocus: true
                    autovalidateMode: "always"
                    validator: (t) => AccountForms.emailError(t)
                    whenChanged: (t) => screen.address = t
                    whenSubmitted: (t) => flow.signInWithEmail(t)
                }
                PrimaryButton {
                    objectName: "signInEmail.submit"
                    width: parent.width
                    label: qsTrId("sign_in_with_email")
                    enabled: AccountForms.isValidEmail(screen.address)
                    whenPressed: () => flow.signInWithEmail(screen.address)
                }
                OAuthLogin {
                    width: parent.width
                    method: "google"
                    onOauthResult: (result) => oauthResult.onOAuthResult(result)
                }
                OAuthLogin {
                    width: parent.width
                    method: "apple"
                    onOauthResult: (result) => oauthResult.onOAuthResult(result)
                }
                LinkText {
                    objectName: "signInEmail.createAccount"
                    width: parent.width
                    plainText: qsTrId("dont_have_an_account") + " "
                    linkText: qsTrId("create_an_account")
                    whenTapped: () => flow.openCreateAccount()
                }
            }
        }
    }
}
