import QtQuick
import Halvix

// Covers and dims the page under a dialog or sheet so it takes no input; a tap on it closes
// the entry only when the entry is dismissible (the router decides).
MouseArea {
    property int entryId
    anchors.fill: parent
    hoverEnabled: true
    onClicked: AppRouter.dismiss(entryId)
    onWheel: (wheel) => wheel.accepted = true

    Rectangle {
        anchors.fill: parent
        color: Theme.scheme.modalBarrier
    }
}
