import QtQuick
import Halvix

// The forward arrow at the end of an entry; it points the way the layout runs.
AppImage {
    path: "assets/images/arrow_forward.svg"
    width: 20
    height: 20
    transform: Scale {
        origin.x: 10
        xScale: RootViewState.rightToLeft ? -1 : 1
    }
}
