import QtQuick
import Halvix

// The account's devices as rows with a radio button; a tap on a row or its button picks
// that device.
Column {
    id: list

    property var devices: []
    property string selectedId
    signal picked(string id)

    Repeater {
        model: list.devices
        Column {
            id: deviceRow
            required property var modelData
            required property int index
            // The repeater places its rows in the list itself.
            readonly property DeviceChoiceList list: parent as DeviceChoiceList
            readonly property string selectedId: list ? list.selectedId : ""
            width: parent ? parent.width : 0
            DividerSpace { width: parent.width; visible: deviceRow.index > 0 }
            AppTile {
                objectName: "deviceLimit.device." + deviceRow.index
                width: parent.width
                label: deviceRow.modelData.name
                selected: deviceRow.selectedId === deviceRow.modelData.id
                whenPressed: () => deviceRow.list.picked(deviceRow.modelData.id)
                trailingPart: AppRadioButton {
                    value: deviceRow.modelData.id
                    label: deviceRow.modelData.name
                    groupValue: deviceRow.selectedId
                    whenChanged: (v) => deviceRow.list.picked(v)
                }
            }
        }
    }
}
