import QtQuick
import Halvix

// The new account's own password; setting it signs the user in.
BaseScreen {
    id: screen
    objectName: "createPassword.screen"

    property string email
    property string code
    property string typed
    property bool hidden: true

    AuthFlowModel {
        id: flow
        email: screen.email
        code: screen.code
    }

    EnterKeyShortcut {
        anchors.fill: parent
        onEntered: flow.enterCreatePassword(screen.typed)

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
                    text: qsTrId("create_password")
                    font: Theme.text.headingMedium
                }
                EmailTag {
                    email: screen.email
                }
                PasswordField {
                    objectName: "createPassword.password"
                    label: qsTrId("create_password")
                    autofocus: true
                    hidden: screen.hidden
                    whenToggled: () => screen.hidden = !screen.hidden
                    whenChanged: (t) => screen.typed = t
                    whenSubmitted: (t) => flow.enterCreatePassword(t)
                }
                PrimaryButton {
                    objectName: "createPassword.continue"
                    width: parent.width
                    label: qsTrId("continue")
                    enabled: AccountForms.isNewPasswordValid(screen.typed)
                    whenPressed: () => flow.createPassword(screen.typed)
                }
                PasswordCriteriaWidget {
                    password: screen.typed
                }
            }
        }
    }
}
