import QtQuick
import Halvix

// The account's devices; every row but this installation's own can be removed.
AppCard {
    id: root
    required property AuthFlowModel flow

    objectName: "account.devices"
    visible: root.flow.hasRecord && root.flow.devices.length > 0

    Column {
        width: parent.width
        Repeater {
            model: root.flow.devices
            Column {
                id: row
                required property var modelData
                required property int index
                width: parent.width
                DividerSpace { width: parent.width; visible: row.index > 0 }
                AppTile {
                    id: deviceTile
                    objectName: "account.device." + row.index
                    width: parent.width
                    label: row.modelData.name
                    trailingPart: row.modelData.removable ? removeButton : null
                    AppTextButton {
                        id: removeButton
                        // Exists for every row; only a removable row shows it (and names it).
                        readonly property bool shown: deviceTile.trailingPart === removeButton
                        visible: shown
                        objectName: shown ? "account.removeDevice." + row.index : ""
                        label: qsTrId("remove")
                        Accessible.name: qsTrId("remove") + " " + row.modelData.name
                        underline: false
                        whenPressed: () => root.flow.removeDevice(row.modelData.id)
                    }
                }
            }
        }
    }
}
