import QtQuick
import Halvix

// One wrapping row per item, each after a small filled circle.
Column {
    id: root

    property var items: []
    property color bulletColor: Theme.colors.textPrimary
    property font textFont: Theme.text.bodyMedium
    property color textColor: Theme.colors.textPrimary
    // A proportion of the font's height, as Text.ProportionalHeight takes it.
    property real lineHeight: 1

    objectName: "bulletList"
    width: 358

    Repeater {
        model: root.items
        Item {
            id: bullet
            required property var modelData
            // The repeater places its items in the list itself.
            readonly property BulletList list: parent as BulletList
            width: list ? list.width : 0
            height: line.implicitHeight + 8
            Rectangle {
                x: 16
                y: 7
                width: 4
                height: 4
                radius: 2
                color: bullet.list ? bullet.list.bulletColor : Theme.colors.textPrimary
            }
            AppText {
                id: line
                x: 16 + 4 + 10
                width: parent.width - x
                text: bullet.modelData
                font: bullet.list ? bullet.list.textFont : Theme.text.bodyMedium
                color: bullet.list ? bullet.list.textColor : Theme.colors.textPrimary
                lineHeight: bullet.list ? bullet.list.lineHeight : 1
            }
        }
    }
}
