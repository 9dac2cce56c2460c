import QtQuick
import Halvix

// A country's flag, 25 by 18 by default, rounded 3 inside a thin border. Codes without a
// flag show the empty frame.
Rectangle {
    id: root

    property string countryCode
    readonly property string flagPath: AppImagePaths.flagPath(countryCode)

    objectName: "flag"
    implicitWidth: 25
    implicitHeight: 18
    radius: 3
    color: "transparent"
    border.width: 0.5
    border.color: Theme.colors.borderInput
    Accessible.role: Accessible.Graphic
    Accessible.name: countryCode.trim().toUpperCase()

    Image {
        objectName: "flagImage"
        anchors.fill: parent
        anchors.margins: 0.5
        z: -1
        source: root.flagPath ? AppImagePaths.roundedSource(root.flagPath, root.radius, root.width) : ""
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        fillMode: Image.Stretch
    }
}
