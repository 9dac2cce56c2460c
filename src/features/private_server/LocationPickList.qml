import QtQuick
import Halvix

// The provider's regions as rows; `picked` is marked and a tap calls `chosen` with its label.
ListView {
    id: list

    property string picked
    signal chosen(string label)

    clip: true

    delegate: LocationListItem {
        required property string modelData
        required property int index
        readonly property LocationPickList list: ListView.view as LocationPickList
        objectName: "psl.location." + index
        width: list ? list.width : 0
        label: modelData
        selectedLabel: list ? list.picked : ""
        whenChosen: (label) => list.chosen(label)
    }
}
