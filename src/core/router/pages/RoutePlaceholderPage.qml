import QtQuick

// Stands in for a page that is not built yet: it names its route.
Item {
    id: page
    objectName: "routePlaceholder_" + routeName

    property string routeName
    property var routeArgs: ({})

    Text {
        anchors.centerIn: parent
        text: page.routeName
        textFormat: Text.PlainText
    }
}
