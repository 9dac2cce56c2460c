import QtQuick
import Halvix

// The outer wrapper of the user interface: while it is shown, close requests of the window
// go to the window holder, which hides the window to the tray.
Item {
    id: wrapper
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Component.onCompleted: WindowNotifier.attach()
    Component.onDestruction: WindowNotifier.detach()
}
