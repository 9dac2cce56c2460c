import QtQuick
import Halvix

// One tile per item with a radio button on the right; a tap on the tile or the button calls
// `whenChanged` with the item. The tiles are never drawn selected: the buttons show the choice.
ListView {
    id: root

    property var items: []
    property var selected: null
    property var whenChanged: null
    // How an item is shown: its text form.
    function labelOf(item) { return String(item) }

    objectName: "radioListView"
    model: items
    interactive: contentHeight > height
    implicitHeight: contentHeight
    implicitWidth: 390
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: Column {
        id: row
        required property var modelData
        required property int index
        readonly property RadioListView list: ListView.view as RadioListView
        width: list ? list.width : 0

        AppTile {
            width: parent.width
            label: row.list ? row.list.labelOf(row.modelData) : ""
            objectName: "radioTile_" + row.index
            whenPressed: row.list && typeof row.list.whenChanged === "function"
                         ? function() { row.list.whenChanged.call(null, row.modelData) } : null
            trailingPart: AppRadioButton {
                value: row.modelData
                label: row.list ? row.list.labelOf(row.modelData) : ""
                groupValue: row.list ? row.list.selected : null
                whenChanged: row.list ? row.list.whenChanged : null
            }
        }
        DividerSpace {
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            visible: row.list ? row.index < row.list.count - 1 : false
        }
    }
}
