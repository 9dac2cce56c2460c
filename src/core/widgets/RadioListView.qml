import QtQuick
import Halvix

// One tile per item with a radio button on the right; a tap on the tile or the button calls
// `whenChanged` with the item. The tiles are never drawn selected: the buttons show the choice.
ListView {
    id: root

    property var items: []
    property var selected: null
    property var whenChanged: null
    // How an item is shown; its text form by default.
    property var labelOf: function(item) { return String(item) }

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
        width: ListView.view.width

        AppTile {
            width: parent.width
            label: root.labelOf(row.modelData)
            objectName: "radioTile_" + row.index
            whenPressed: typeof root.whenChanged === "function" ? function() { root.whenChanged.call(null, row.modelData) } : null
            trailing: Component {
                AppRadioButton {
                    value: row.modelData
                    groupValue: root.selected
                    whenChanged: root.whenChanged
                }
            }
        }
        DividerSpace {
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            visible: row.index < root.count - 1
        }
    }
}
