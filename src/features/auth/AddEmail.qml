import QtQuick
import Halvix

// The address for a new account, or the new address of an e-mail change; a code is sent to it.
BaseScreen {
    id: screen
    objectName: "addEmail.screen"

    property string authFlow: "signUp"
    property var password
    property string address: flow.registered ? flow.registeredEmail : ""

    readonly property bool changeEmail: screen.authFlow === "changeEmail"
    // A provider's sign-in would sign into another account, not change this one's address.
    readonly property bool offersProviders: !flow.registered && !screen.changeEmail

    AuthFlowModel {
        id: flow
        authFlow: screen.authFlow
        password: screen.password ?? ""
        hasPassword: screen.password !== undefined && screen.password !== null
    }

    OAuthResultHandler { id: oauthResult }

    EnterKeyShortcut {
        anchors.fill: parent
        onEntered: flow.enterAddEmail(screen.address)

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
                    text: (screen.changeEmail ? qsTrId("enter_new_email") : qsTrId("add_your_email"))
                    font: Theme.text.headingMedium
                }
                AppTextField {
                    objectName: "addEmail.email"
                    width: parent.width
                    label: qsTrId("email")
                    hintText: "name@example.com"
                    prefixIcon: "assets/images/email.svg"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    autofocus: !flow.registered
                    enabled: !flow.registered
                    text: screen.address
                    autovalidateMode: "always"
                    validator: (t) => AccountForms.emailError(t)
                    whenChanged: (t) => screen.address = t
                    whenSubmitted: (t) => flow.enterAddEmail(t)
                }
                AppText {
                    width: parent.width
                    text: (screen.changeEmail ? qsTrId("change_email_message") : qsTrId("add_your_email_message"))
                    font: Theme.text.bodyMedium
                    color: Theme.colors.textSecondary
                }
                PrimaryButton {
                    objectName: "addEmail.continue"
                    width: parent.width
                    label: qsTrId("continue")
                    enabled: AccountForms.isValidEmail(screen.address)
                    whenPressed: () => flow.addEmailContinue(screen.address)
                }
                DividerSpace { visible: screen.offersProviders; width: parent.width }
                OAuthLogin {
                    visible: screen.offersProviders
                    width: parent.width
                    method: "google"
                    onOauthResult: (result) => oauthResult.onOAuthResultFor(result, "google")
                }
                OAuthLogin {
                    visible: screen.offersProviders
                    width: parent.width
                    method: "apple"
                    onOauthResult: (result) => oauthResult.onOAuthResultFor(result, "apple")
                }
                DividerSpace { visible: screen.offersProviders; width: parent.width }
            }
        }
    }
}
