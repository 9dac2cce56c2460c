import QtQuick
import Halvix

// The two routing modes as rows with a radio button; `smartRouting` is the current mode and
// a tap on a row or its button calls `chosen` with the mode it stands for.
Column {
    id: modes

    property bool smartRouting: false
    signal chosen(bool smart)

    Repeater {
        model: [
            { smart: true, key: "smart_routing", subtitle: "region_optimized_routing" },
            { smart: false, key: "full_tunnel", subtitle: "all_traffic_through_vpn" }
        ]
        Column {
            id: modeRow
            required property var modelData
            required property int index
            // The repeater places its rows in the list itself.
            readonly property RoutingModeList list: parent as RoutingModeList
            readonly property bool current: list !== null && list.smartRouting === modelData.smart
            width: parent ? parent.width : 0
            DividerSpace { width: parent.width; visible: modeRow.index > 0 }
            MenuEntry {
                objectName: "smartRouting." + modeRow.modelData.key
                label: qsTrId(modeRow.modelData.key)
                selected: false
                Accessible.role: Accessible.RadioButton
                Accessible.checked: modeRow.current
                leadingPart: AppRadioButton {
                    value: modeRow.modelData.smart
                    label: qsTrId(modeRow.modelData.key)
                    groupValue: modeRow.list ? modeRow.list.smartRouting : null
                    whenChanged: (smart) => modeRow.list.chosen(smart)
                }
                subtitlePart: SubtitleText {
                    text: qsTrId(modeRow.modelData.subtitle)
                    maximumLineCount: 1
                }
                whenPressed: () => modeRow.list.chosen(modeRow.modelData.smart)
            }
        }
    }
}
