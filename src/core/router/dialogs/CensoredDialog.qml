import QtQuick
import Halvix

// Offers to turn the tunnel on before a sign-in that is often blocked where the user is.
// Its texts keep the light theme's colours in both themes, as its background stays light.
Item {
    id: root
    objectName: "censoredDialog"
    anchors.fill: parent

    property int entryId
    property QtObject controller
    property string title
    property string message
    property string continueText
    property string turnOnText

    DialogBarrier { entryId: root.entryId }

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 48
        height: body.implicitHeight + buttons.implicitHeight
        radius: 16

        Column {
            id: body
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16 }
            Item { width: 1; height: 24 }
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 24
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                text: root.message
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
                text: root.continueText
                onClicked: AppRouter.runAction(root.entryId, 0)
            }
            DialogTextButton {
                objectName: "dialogAction1"
                text: root.turnOnText
                onClicked: AppRouter.runAction(root.entryId, 1)
            }
        }
    }
}
