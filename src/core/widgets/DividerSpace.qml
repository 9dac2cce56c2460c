import QtQuick
import Halvix

// A 1-high divider line inside its padding.
Item {
    id: root

    property real leftPadding: 0
    property real rightPadding: 0
    property real topPadding: 0
    property real bottomPadding: 0

    implicitHeight: topPadding + 1 + bottomPadding
    implicitWidth: 100

    Rectangle {
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: 1
        color: Theme.scheme.divider
    }
}
