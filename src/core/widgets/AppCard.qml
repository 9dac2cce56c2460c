import QtQuick
import Halvix

// A flat card: rounded 16 with a 1-wide border, content inside `padding`, `margin` outside.
Item {
    id: root

    default property alias content: inner.data
    property real padding: 0
    property real margin: 0
    property alias color: card.color

    objectName: "appCard"
    implicitWidth: inner.childrenRect.width + 2 * (padding + margin)
    implicitHeight: inner.childrenRect.height + 2 * (padding + margin)

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: root.margin
        radius: 16
        color: Theme.scheme.card
        border.width: 1
        border.color: Theme.scheme.cardBorder
        clip: true

        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: root.padding
        }
    }
}
