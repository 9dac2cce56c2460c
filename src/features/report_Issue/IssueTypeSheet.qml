import QtQuick
import Halvix

// The issue types to choose from; a choice fills the form and closes the sheet.
RadioListView {
    id: root

    property var sheet
    property ReportIssueModel form

    objectName: "reportIssue.issueTypes"
    width: parent ? parent.width : 390
    items: root.form ? root.form.issueTypes : []
    selected: root.form ? root.form.issueType : null
    whenChanged: function(item) {
        if (root.form)
            root.form.issueType = item
        if (root.sheet)
            root.sheet.close()
    }
}
