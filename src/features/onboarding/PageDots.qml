import QtQuick
import Halvix

// The page dots of a carousel: one per page, the current one in `activeColor`.
Row {
    id: root

    property int count: 0
    property int current: 0
    property color activeColor: Theme.colors.borderInputFocus

    objectName: "pageDots"
    spacing: 8

    Repeater {
        model: root.count
        Rectangle {
            required property int index
            // The repeater places its dots in the row itself.
            readonly property PageDots dots: parent as PageDots
            readonly property bool current: dots !== null && index === dots.current
            width: current ? 20 : 8
            height: 8
            radius: 4
            color: current ? dots.activeColor : Theme.colors.borderInput
            Behavior on width { NumberAnimation { duration: 200 } }
        }
    }
}
