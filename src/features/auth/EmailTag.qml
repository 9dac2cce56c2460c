import QtQuick
import Halvix

// A chip with the address the page is about.
Rectangle {
    id: root
    property string email

    objectName: "account.emailTag"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Theme.colors.bgCallout
    border.width: 1
    border.color: Theme.scheme.inputBorder
    Accessible.role: Accessible.StaticText
    Accessible.name: root.email

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        AppImage { path: "assets/images/email.svg"; width: 20; height: 20; color: Theme.colors.textPrimary }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.email
            font: Theme.text.bodyMedium
        }
    }
}
