import QtQuick
import Halvix

// Creates the tray controller when the user interface first shows and keeps it for the
// run; shows its content unchanged.
Item {
    id: wrapper
    default property alias content: holder.data
    // Reading the holder creates it.
    readonly property bool trayAvailable: SystemTrayNotifier.trayAvailable

    Item {
        id: holder
        anchors.fill: parent
    }
}
