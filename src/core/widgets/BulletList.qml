import QtQuick
import Halvix

// One wrapping row per item, each after a small filled circle.
Column {
    id: root

    property var items: []
    property color bulletColor: Theme.colors.textPrimary
    property font textFont: Theme.text.bodyMedium
    property color textColor: Theme.colors.textPrimary

    objectName: "bulletList"
    width: 358

    Repeater {
        model: root.items
        Item {
            required property var modelData
            width: root.width
            height: line.implicitHeight + 8
            Rectangle {
                x: 16
                y: 7
                width: 4
                height: 4
                radius: 2
                color: root.bulletColor
            }
            AppText {
                id: line
                x: 16 + 4 + 10
                width: parent.width - x
                text: modelData
                font: root.textFont
                color: root.textColor
            }
        }
    }
}
