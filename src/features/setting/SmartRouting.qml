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
        onCloseRequested: Qt.callLater(() => {
            if (AppRouter.topRouteName === "SmartRouting")
                AppRouter.pop()
        })
    }

    Column {
        width: parent.width

        AppCard {
            width: parent.width
            height: modes.height
            Column {
                id: modes
                width: parent.width
                Repeater {
                    model: [
                        { smart: true, key: "smart_routing", subtitle: "region_optimized_routing" },
                        { smart: false, key: "full_tunnel", subtitle: "all_traffic_through_vpn" }
                    ]
                    Column {
                        id: modeRow
                        required property var modelData
                        required property int index
                        width: modes.width
                        DividerSpace { width: parent.width; visible: modeRow.index > 0 }
                        MenuEntry {
                            objectName: "smartRouting." + modeRow.modelData.key
                            label: qsTrId(modeRow.modelData.key)
                            selected: false
                            Accessible.role: Accessible.RadioButton
                            Accessible.checked: routing.smartRouting === modeRow.modelData.smart
                            leadingIcon: Component {
                                AppRadioButton {
                                    value: modeRow.modelData.smart
                                    groupValue: routing.smartRouting
                                    whenChanged: (smart) => routing.choose(smart)
                                }
                            }
                            subtitle: Component {
                                SubtitleText {
                                    text: qsTrId(modeRow.modelData.subtitle)
                                    maximumLineCount: 1
                                }
                            }
                            whenPressed: () => routing.choose(modeRow.modelData.smart)
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 24 }
        InfoRow {
            width: parent.width
            text: qsTrId("smart_routing_description")
        }
    }
}
