import QtQuick
import Halvix

// The issue report: an optional e-mail address, the kind of problem and a description, sent
// to the service through the core. Enter submits like the button.
BaseScreen {
    id: screen

    // The route's arguments: text the description starts with, and the position of an issue type.
    property var description
    property var type

    objectName: "reportIssue.screen"
    title: qsTrId("report_an_issue")

    ReportIssueModel {
        id: form
        Component.onCompleted: initialize(screen.description, screen.type)
        onValidateRequested: screen.showErrors()
        onFormReset: screen.clearFields()
    }

    function showErrors() {
        emailField.validate()
        issueField.validate()
        descriptionField.validate()
    }
    function clearFields() {
        emailField.text = ""
        issueField.text = ""
        descriptionField.text = ""
        emailField.validate()
        issueField.validate()
        descriptionField.validate()
    }
    function chooseIssue() {
        AppDialog.showAppBottomSheet(qsTrId("select_an_issue"), Qt.resolvedUrl("IssueTypeSheet.qml"),
                                     0.75, { form: form })
    }

    EnterKeyShortcut {
        id: shortcut
        anchors.fill: parent
        onEntered: form.submit()

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: fields.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            onMovementStarted: Helpers.hideKeyboard()

            Column {
                id: fields
                width: parent.width

                AppTextField {
                    id: emailField
                    objectName: "reportIssue.email"
                    width: parent.width
                    label: qsTrId("email")
                    hintText: qsTrId("email_optional")
                    prefixIcon: "assets/images/email.svg"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    text: form.email
                    validator: (text) => form.emailError(text)
                    whenChanged: (text) => { form.email = text }
                }
                Item { width: 1; height: 16 }
                AppTextField {
                    id: issueField
                    objectName: "reportIssue.issueType"
                    width: parent.width
                    label: qsTrId("select_an_issue")
                    hintText: ""
                    prefixIcon: "assets/images/error_outline.svg"
                    suffixIcon: "\u25BE"
                    autovalidateMode: "disabled"
                    text: form.issueType
                    validator: (text) => form.issueFieldError(text)
                    whenTapped: () => screen.chooseIssue()
                    whenSubmitted: (text) => screen.chooseIssue()
                    Accessible.role: Accessible.ComboBox
                    Accessible.name: qsTrId("select_an_issue")
                    Accessible.onPressAction: screen.chooseIssue()
                }
                Item { width: 1; height: 16 }
                AppTextField {
                    id: descriptionField
                    objectName: "reportIssue.description"
                    width: parent.width
                    label: qsTrId("issue_description")
                    maxLines: 10
                    prefixIcon: "assets/images/document.svg"
                    text: form.description
                    whenChanged: (text) => { form.description = text }
                }
                Item { width: 1; height: 24 }
                PrimaryButton {
                    objectName: "reportIssue.submit"
                    width: parent.width
                    tall: false
                    label: qsTrId("submit_issue_report")
                    Accessible.onPressAction: form.submit()
                    whenPressed: () => form.submit()
                }
                Item { width: 1; height: 24 }
            }
        }
    }
}
