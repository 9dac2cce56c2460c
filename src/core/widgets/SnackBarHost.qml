import QtQuick
import Halvix

// Shows floating snack bars over its parent (place it over the whole window): a text on the
// snack-bar colour, or on the error colour, for 5 seconds, without a close button. A new
// snack bar replaces the one shown.
Item {
    id: root

    property int duration: 5000
    readonly property bool shown: bar.visible
    readonly property string currentText: message.text
    readonly property bool currentIsError: bar.error

    function showSnackBar(text) { show(text, false) }
    function showSnackBarError(text) { show(text, true) }
    function show(text, error) {
        message.text = text
        bar.error = error
        bar.visible = true
        timer.restart()
    }
    function hide() { bar.visible = false; timer.stop() }

    objectName: "snackBarHost"
    anchors.fill: parent
    z: 1000

    Timer {
        id: timer
        interval: root.duration
        onTriggered: bar.visible = false
    }

    Rectangle {
        id: bar
        property bool error: false
        objectName: "snackBar"
        visible: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.defaultPadding
        height: message.implicitHeight + 2 * 14
        radius: 8
        color: error ? Theme.colors.bgSnackbarError : Theme.colors.bgSnackbar
        Accessible.role: Accessible.AlertMessage
        Accessible.name: message.text

        AppText {
            id: message
            objectName: "snackBarText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.defaultPadding
            anchors.rightMargin: Theme.defaultPadding
            font: Theme.text.bodyMedium
            color: Theme.colors.textInverse
        }
    }
}
