import QtQuick
import Halvix

// A forward arrow that turns a quarter turn clockwise when `expanded`.
AppImage {
    property bool expanded: false

    objectName: "expansionChevron"
    path: "assets/images/arrow_forward.svg"
    mirrorInRightToLeft: true
    width: 20
    height: 20
    rotation: expanded ? 90 : 0
    Behavior on rotation { NumberAnimation { duration: 200 } }
}
