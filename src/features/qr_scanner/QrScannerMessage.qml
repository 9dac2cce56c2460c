import QtQuick
import Halvix

// What the scanner page says in place of the camera's picture: the camera's error, or else
// that there is no camera.
AppText {
    id: message

    // The camera's last error, "" when none.
    property string errorText

    objectName: "qrScanner.message"
    anchors.centerIn: parent
    width: parent.width - 48
    horizontalAlignment: Text.AlignHCenter
    text: message.errorText.length > 0 ? "Error: " + message.errorText : qsTrId("no_camera_found")
    color: message.errorText.length > 0 ? Theme.colors.borderError : Theme.colors.textSecondary
    font: Theme.text.bodyLarge
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
