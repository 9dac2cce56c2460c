import QtQuick
import Halvix

// The six-digit code sent to the address, for sign-up, password reset and e-mail change.
// Leaving it goes through the model, which removes an unfinished sign-up first.
BaseScreen {
    id: screen
    objectName: "confirmEmail.screen"

    property string email
    property var password
    property string authFlow: "signUp"
    property string code

    // Every way back (Escape, the app bar's button) ends here: never a plain pop.
    function handleBack(): bool {
        flow.confirmEmailBack()
        return true
    }

    AuthFlowModel {
        id: flow
        email: screen.email
        authFlow: screen.authFlow
        password: screen.password ?? ""
        hasPassword: screen.password !== undefined && screen.password !== null
        // A refused code is of no further use; the field is emptied for the next one.
        onCodeRefused: pinField.text = ""
    }

    appBar: Component {
        CustomAppBar {
            titleText: qsTrId("confirm_email")
            leading: Component {
                AppIconButton {
                    objectName: "confirmEmail.back"
                    iconPath: "assets/images/arrow_back.svg"
                    accessibleName: qsTrId("back")
                    whenPressed: () => AppRouter.requestBack()
                }
            }
        }
    }

    EnterKeyShortcut {
        anchors.fill: parent
        onEntered: if (screen.code.length === 6) flow.confirmCode(screen.code)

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
                    text: qsTrId("confirm_email_code")
                    font: Theme.text.headingSmall
                }
                AppPinField {
                    id: pinField
                    objectName: "confirmEmail.code"
                    anchors.horizontalCenter: parent.horizontalCenter
                    whenChanged: (t) => screen.code = t
                    whenCompleted: (t) => { screen.code = t; flow.confirmCode(t) }
                }
                Column {
                    width: parent.width
                    AppText {
                        width: parent.width
                        text: qsTrId("confirm_email_code_message")
                        font: Theme.text.bodyMedium
                        color: Theme.colors.textSecondary
                    }
                    AppText {
                        width: parent.width
                        text: screen.email
                        font: Theme.text.labelLargeBold
                    }
                }
                PrimaryButton {
                    objectName: "confirmEmail.continue"
                    width: parent.width
                    label: qsTrId("continue")
                    enabled: screen.code.length === 6
                    whenPressed: () => flow.confirmCode(screen.code)
                }
                AppTextButton {
                    objectName: "confirmEmail.resend"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: qsTrId("resend_email")
                    whenPressed: () => flow.resendEmail()
                }
            }
        }
    }
}
