import QtQuick
import Halvix

// The cells of AppPinField: one per digit of `text`, a dash under an empty cell and a caret
// in the cell the next digit goes to while the field has the focus.
Row {
    id: cells

    property int count: 6
    property string text
    property bool inputFocused: false

    Repeater {
        model: cells.count
        Item {
            id: cell
            required property int index
            // The repeater places its items in the row itself.
            readonly property PinCells row: parent as PinCells
            readonly property string digit: row && index < row.text.length ? row.text.charAt(index) : ""
            readonly property bool focused: row ? row.inputFocused : false
            readonly property int typed: row ? row.text.length : 0
            objectName: "pinCell_" + index
            width: 20
            height: 45
            AppText {
                anchors.centerIn: parent
                text: cell.digit
                font: Theme.text.titleMedium
                color: Theme.colors.textPrimary
                onTextChanged: if (text.length > 0) grow.restart()
                NumberAnimation on scale {
                    id: grow
                    running: false
                    from: 0.5
                    to: 1
                    duration: 100
                    easing.type: Easing.InQuad
                }
            }
            Rectangle {
                visible: cell.digit.length === 0 && !(cell.focused && cell.index === cell.typed)
                anchors.centerIn: parent
                width: 15
                height: 1
                color: Theme.colors.textDisabled
            }
            Rectangle {
                visible: cell.focused && cell.index === Math.min(cell.typed, (cell.row ? cell.row.count : 6) - 1)
                         && cell.digit.length === 0
                anchors.centerIn: parent
                width: 2
                height: 20
                color: Theme.colors.textDisabled
            }
        }
    }
}
