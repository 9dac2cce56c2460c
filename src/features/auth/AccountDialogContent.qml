import QtQuick
import Halvix

// The body of the account dialogs: a heading and one or two texts under it.
Column {
    id: root
    objectName: "account.dialog"
    property string heading
    property string message
    property string message2

    spacing: 12
    width: 320
    topPadding: 24

    AppText {
        width: parent.width
        text: root.heading
        font: Theme.text.headingSmall
    }
    AppText {
        width: parent.width
        text: root.message
        font: Theme.text.bodyMedium
        color: Theme.colors.textSecondary
    }
    AppText {
        width: parent.width
        visible: root.message2.length > 0
        text: root.message2
        font: Theme.text.bodyMedium
        color: Theme.colors.textSecondary
    }
}
