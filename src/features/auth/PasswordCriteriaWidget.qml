import QtQuick
import Halvix

// The live checklist of the rules a new password must meet, under its field.
Rectangle {
    id: root
    // The text of the password field it describes.
    property string password

    readonly property var rows: AccountForms.passwordCriteria(root.password)

    objectName: "account.passwordCriteria"
    width: parent ? parent.width : 358
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.colors.bgElevated
    border.width: 1
    border.color: Theme.scheme.inputBorder

    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 6
        AppText {
            text: "Password must contain at least:"
            font: Theme.text.labelLargeBold
        }
        Repeater {
            model: root.rows
            Row {
                id: criteriaRow
                required property var modelData
                objectName: "criteria." + criteriaRow.modelData.key
                spacing: 8
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: criteriaRow.modelData.met
                Accessible.name: label.text
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: criteriaRow.modelData.met ? Theme.colors.statusSuccessBorder : "transparent"
                    border.width: criteriaRow.modelData.met ? 0 : 1.5
                    border.color: Theme.colors.textDisabled
                    AppText {
                        anchors.centerIn: parent
                        visible: criteriaRow.modelData.met
                        text: "\u2713"
                        font.pixelSize: 11
                        color: Theme.colors.textInverse
                    }
                }
                AppText {
                    id: label
                    text: criteriaRow.modelData.text
                    font: Theme.text.bodySmall
                }
            }
        }
    }
}
