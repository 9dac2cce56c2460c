import QtQuick
import Halvix

// Suggests switching the tunnel on first, where outside sign-ins tend to be blocked.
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
        id: dialogBox
        anchors.centerIn: parent
        width: parent.width - 48
        height: body.implicitHeight + buttons.height
        radius: 16
        color: Theme.scheme.censoredDialogBackground

        Column {
            id: body
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16 }
            Item { width: 1; height: 24 }
            AppText {
                width: parent.width
                text: root.title
                font: Theme.text.headingSmall
                color: Theme.scheme.censoredDialogText
            }
            Item { width: 1; height: 16 }
            AppText {
                width: parent.width
                text: root.message
                color: Theme.scheme.censoredDialogText
            }
        }

        Flow {
            id: buttons
            anchors { left: parent.left; right: parent.right; top: body.bottom }
            padding: 16
            // Flow fills from the end: the last button is written first. Long translations
            // wrap onto another line instead of running out of the dialog.
            layoutDirection: Qt.RightToLeft
            CensoredDialogButton {
                objectName: "dialogAction1"
                maxWidth: dialogBox.width - 32
                text: root.turnOnText
                color: Theme.scheme.censoredDialogLink
                whenPressed: () => AppRouter.runAction(root.entryId, 1)
            }
            CensoredDialogButton {
                objectName: "dialogAction0"
                maxWidth: dialogBox.width - 32
                text: root.continueText
                color: Theme.scheme.censoredDialogSecondaryText
                whenPressed: () => AppRouter.runAction(root.entryId, 0)
            }
        }
    }
}
