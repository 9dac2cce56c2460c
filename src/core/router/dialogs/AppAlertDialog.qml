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
        anchors.centerIn: parent
        width: parent.width - 48
        height: body.implicitHeight + buttons.implicitHeight
        radius: 16
        border.width: 1

        Column {
            id: body
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16 }
            Item { width: 1; height: 24 }
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                text: root.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }

        Row {
            id: buttons
            anchors { right: parent.right; top: body.bottom }
            padding: 16
            DialogTextButton {
                objectName: "dialogAction0"
                text: root.actionText
                onClicked: AppRouter.runAction(root.entryId, 0)
            }
        }
    }
}
