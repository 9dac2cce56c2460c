import QtQuick
import Halvix

// The new password of a reset, typed twice.
BaseScreen {
    id: screen
    objectName: "resetPassword.screen"

    property string email
    property string code
    property string first
    property string second
    property bool hidden: true

    readonly property bool ready: AccountForms.canResetPassword(screen.first, screen.second)

    AuthFlowModel {
        id: flow
        email: screen.email
        code: screen.code
    }

    EnterKeyShortcut {
        anchors.fill: parent
        onEntered: flow.resetPassword(screen.first, screen.second)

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
                EmailTag {
                    anchors.horizontalCenter: parent.horizontalCenter
                    email: screen.email
                }
                PasswordField {
                    objectName: "resetPassword.password"
                    label: qsTrId("create_new_password")
                    autofocus: true
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    hidden: screen.hidden
                    whenToggled: () => screen.hidden = !screen.hidden
                    whenChanged: (t) => screen.first = t
                }
                PasswordField {
                    objectName: "resetPassword.confirm"
                    label: qsTrId("confirm_new_password")
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    hidden: screen.hidden
                    whenToggled: () => screen.hidden = !screen.hidden
                    autovalidateMode: "onUserInteraction"
                    validator: (t) => AccountForms.confirmError(screen.first, t)
                    whenChanged: (t) => screen.second = t
                    whenSubmitted: (t) => flow.resetPassword(screen.first, t)
                }
                PrimaryButton {
                    objectName: "resetPassword.submit"
                    width: parent.width
                    label: qsTrId("reset_password")
                    enabled: screen.ready
                    whenPressed: () => flow.resetPassword(screen.first, screen.second)
                }
                PasswordCriteriaWidget {
                    password: screen.first
                }
            }
        }
    }
}
