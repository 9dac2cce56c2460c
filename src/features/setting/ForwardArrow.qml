import QtQuick
import Halvix

// The forward arrow at the end of an entry; it points the way the layout runs.
AppImage {
    path: "assets/images/arrow_forward.svg"
    mirrorInRightToLeft: true
    width: 20
    height: 20
}
