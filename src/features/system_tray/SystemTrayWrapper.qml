import QtQuick
import Halvix

// Creates the tray controller once the window's first frame is out (that frame does not
// show the tray) and keeps it for the run; shows its content unchanged.
Item {
    id: wrapper
    default property alias content: holder.data
    // Reading the holder creates it.
    readonly property bool trayAvailable: WindowNotifier.firstFrameShown && SystemTrayNotifier.trayAvailable

    Item {
        id: holder
        anchors.fill: parent
    }
}
