import QtQuick
import Halvix

// A dialog of the caller's content above the caller's buttons, aligned to the end.
Item {
    id: root
    objectName: "appCustomDialog"
    anchors.fill: parent

    property int entryId
    property string contentUrl           // the caller's content: a URL or a component
    property Component contentComponent
    property var contentProperties: ({})
    property var actionTexts: []
    // One per button: "link" (the link colour), "muted" (the disabled-text colour) or
    // "secondary" (the secondary text colour).
    property var actionStyles: []

    DialogBarrier { entryId: root.entryId }

    Rectangle {
        id: dialogBox
        anchors.centerIn: parent
        width: parent.width - 48
        height: contentLoader.height + buttons.height
        radius: 16
        color: Theme.scheme.dialogBackground
        border.width: 1
        border.color: Theme.scheme.dialogBorder

        Loader {
            id: contentLoader
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24 }
            Component.onCompleted: {
                if (root.contentComponent)
                    sourceComponent = root.contentComponent
                else if (root.contentUrl !== "")
                    setSource(root.contentUrl, Object.assign({}, root.contentProperties))
            }
        }

        Flow {
            id: buttons
            anchors { left: parent.left; right: parent.right; top: contentLoader.bottom }
            padding: 16
            layoutDirection: Qt.RightToLeft
            Repeater {
                // Flow fills from the end; reversed so the caller's order reads from the start.
                // Each button gets what it shows and runs through its model entry.
                model: root.actionTexts.map((text, action) => ({
                    text: text, action: action, style: root.actionStyles[action], entryId: root.entryId
                })).reverse()
                DialogTextButton {
                    id: actionButton
                    required property var modelData
                    objectName: "dialogAction" + modelData.action
                    // The flow spans the dialog box.
                    maxWidth: parent ? parent.width - 32 : 0
                    text: modelData.text
                    color: modelData.style === "muted" ? Theme.colors.textDisabled
                         : modelData.style === "secondary" ? Theme.colors.textSecondary
                         : Theme.colors.textLink
                    whenPressed: () => AppRouter.runAction(actionButton.modelData.entryId, actionButton.modelData.action)
                }
            }
        }
    }
}
