import QtQuick
import Halvix

// The body of the dialog that asks before signing out.
Column {
    objectName: "setting.logoutDialog"
    width: parent ? parent.width : 320
    spacing: 0

    Item { width: 1; height: 16 }
    AppText {
        width: parent.width
        text: I18n.tr("logout")
        font: Theme.text.headingSmall
    }
    Item { width: 1; height: 16 }
    AppText {
        width: parent.width
        text: I18n.tr("logout_message")
        font: Theme.text.bodyMedium
        color: Theme.colors.textSecondary
    }
}
