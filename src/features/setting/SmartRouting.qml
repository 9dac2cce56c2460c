import QtQuick
import Halvix

// The routing mode: smart routing or the full tunnel. Any tap asks the core, the current
// mode included, and the page closes once the core has answered.
BaseScreen {
    id: screen

    objectName: "smartRouting.screen"
    title: qsTrId("routing_mode")

    SmartRoutingModel {
        id: routing
        // After the frame in which the answer arrived; only while this page is still on top.
        onCloseRequested: closeLater.restart()
    }
    Timer {
        id: closeLater
        interval: 0
        onTriggered: {
            if (AppRouter.topRouteName === "SmartRouting")
                AppRouter.pop()
        }
    }

    Column {
        width: parent.width

        AppCard {
            width: parent.width
            height: modes.height
            RoutingModeList {
                id: modes
                width: parent.width
                smartRouting: routing.smartRouting
                onChosen: (smart) => routing.choose(smart)
            }
        }
        Item { width: 1; height: 24 }
        InfoRow {
            width: parent.width
            text: qsTrId("smart_routing_description")
        }
    }
}
