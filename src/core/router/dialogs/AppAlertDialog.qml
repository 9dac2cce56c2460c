import QtQuick
import Halvix

// The titled message dialog with one button (errorDialog and dialog).
Item {
    id: root
    objectName: "appAlertDialog"
    anchors.fill: parent

    property int entryId
    property string title
    property string content
    property string actionText

    DialogBarrier { entryId: root.entryId }

    Rectangle {
        id: dialogBox
        anchors.centerIn: parent
        width: parent.width - 48
        height: body.implicitHeight + buttons.implicitHeight
        radius: 16
        color: Theme.scheme.dialogBackground
        border.width: 1
        border.color: Theme.scheme.dialogBorder

        Column {
            id: body
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16 }
            Item { width: 1; height: 24 }
            AppText {
                width: parent.width
                text: root.title
                font: Theme.text.headingMedium
            }
            Item { width: 1; height: 16 }
            AppText {
                width: parent.width
                text: root.content
            }
        }

        Row {
            id: buttons
            anchors { right: parent.right; top: body.bottom }
            padding: 16
            DialogTextButton {
                objectName: "dialogAction0"
                maxWidth: dialogBox.width - 32
                text: root.actionText
                whenPressed: () => AppRouter.runAction(root.entryId, 0)
            }
        }
    }
}
