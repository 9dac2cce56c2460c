import QtQuick
import Halvix

// Covers the page under a dialog or sheet so it takes no input; a tap on it closes the
// entry only when the entry is dismissible (the router decides).
MouseArea {
    property int entryId
    anchors.fill: parent
    hoverEnabled: true
    onClicked: AppRouter.dismiss(entryId)
    onWheel: (wheel) => wheel.accepted = true
}
