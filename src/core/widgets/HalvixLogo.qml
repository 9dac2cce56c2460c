import QtQuick
import Halvix

// The product logo: 0.27 of the view width (counted as at most 430), 5.282 times as wide as
// high. The mark keeps that size and sits in the middle when a container (an app bar's
// title slot) makes the item larger.
Item {
    id: root

    property color color: Theme.scheme.logoDefault
    readonly property real logoWidth: 0.27 * Math.min(Theme.viewSize.width, 430)

    objectName: "halvixLogo"
    implicitWidth: logoWidth
    implicitHeight: logoWidth / 5.282
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTrId("app_name")

    AppImage {
        objectName: "halvixLogo.image"
        anchors.centerIn: parent
        width: root.logoWidth
        height: root.logoWidth / 5.282
        path: "assets/images/halvix_logo.svg"
        color: root.color
        fit: Image.PreserveAspectFit
    }
}
