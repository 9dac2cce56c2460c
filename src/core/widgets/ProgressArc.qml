import QtQuick
import Halvix

// A turning arc: the circular progress spinner of the kit. The arc is drawn once into an
// image (cached per colour, stroke and size) and only rotated, on the render thread, while
// the spinner is visible, so it costs next to nothing per frame even without a GPU.
Item {
    id: root

    property color color
    property real strokeWidth: 8 * Theme.radiusScale

    implicitWidth: 36
    implicitHeight: 36

    Image {
        id: arc
        anchors.fill: parent
        sourceSize.width: Math.max(1, Math.ceil(root.width))
        sourceSize.height: Math.max(1, Math.ceil(root.height))
        // A hidden spinner (the switch's, while nothing is under way) draws no arc at all.
        source: root.visible && root.width > 0 && root.height > 0
                ? "image://arc/" + Math.round(1000 * root.strokeWidth / root.width) + "/"
                  + root.color.toString().substring(1)
                : ""
        smooth: true
        asynchronous: false
        fillMode: Image.Stretch

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
