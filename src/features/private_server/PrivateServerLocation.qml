import QtQuick
import Halvix

// The regions the provider offers for the new server.
BaseScreen {
    id: screen

    objectName: "privateServerLocation.screen"
    title: qsTrId("do_private_server_location")

    property list<string> location
    property string selectedLocation
    property var locationSelected
    property string provider

    // The picker's own choice shows at once; the page closes a moment later.
    property string picked: screen.selectedLocation

    Timer {
        id: closeTimer
        interval: 300
        onTriggered: {
            if (screen.locationSelected)
                screen.locationSelected.call(screen.picked)
            AppRouter.pop(screen.picked)
        }
    }

    Column {
        id: header
        width: parent.width
        spacing: 12
        AppText {
            width: parent.width
            text: qsTrId("private_server_note")
            font: Theme.text.bodyMedium
            color: Theme.colors.textSecondary
            wrapMode: Text.Wrap
        }
        DividerSpace { width: parent.width }
        AppText {
            objectName: "psl.heading"
            width: parent.width
            text: "Digital Ocean" + " Location Options (" + screen.location.length + ") "
            font: Theme.text.titleMedium
        }
    }

    AppCard {
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width
        padding: 8
        LocationPickList {
            width: parent.width
            height: parent.height
            model: screen.location
            picked: screen.picked
            onChosen: (label) => {
                screen.picked = label
                closeTimer.restart()
            }
        }
    }
}
