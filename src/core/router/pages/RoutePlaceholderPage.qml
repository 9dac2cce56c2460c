import QtQuick
import Halvix

// Stands in for a page that is not built yet: it names its route and offers the way back.
Item {
    id: page
    objectName: "routePlaceholder_" + routeName

    property string routeName
    property var routeArgs: ({})

    BackButton {
        objectName: "routePlaceholderBack"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.defaultPadding
    }

    AppText {
        anchors.centerIn: parent
        text: page.routeName
    }
}
