import QtQuick
import Halvix

// The body of the dialog that asks before the stored data is deleted.
Column {
    id: root

    property string title
    property string message

    objectName: "developer.confirmWipe"
    width: parent ? parent.width : 320
    spacing: 12
    topPadding: 24

    AppText {
        width: root.width
        text: root.title
        font: Theme.text.headingSmall
    }
    AppText {
        width: root.width
        text: root.message
        font: Theme.text.bodyMedium
        color: Theme.colors.textSecondary
    }
}
