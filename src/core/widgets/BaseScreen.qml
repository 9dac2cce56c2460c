import QtQuick
import Halvix

// A screen frame: app bar (a CustomAppBar titled `title` unless `appBar` is given), the body
// inside the default padding when `padded` is on, and an optional bottom bar. The body never
// runs behind the app bar; with `extendBody` on it runs under the bottom bar.
Rectangle {
    id: root

    property string title
    default property alias body: bodyArea.data
    property bool padded: true
    property Component appBar: null
    property Component bottomBar: null
    property color backgroundColor: Theme.scheme.screenBackground
    property bool extendBody: false

    objectName: "baseScreen"
    color: backgroundColor
    implicitWidth: 390
    implicitHeight: 800

    Component {
        id: defaultAppBar
        CustomAppBar {
            // Made by appBarLoader, a child of the screen.
            readonly property BaseScreen screen: parent && parent.parent ? parent.parent as BaseScreen : null
            titleText: screen ? screen.title : ""
        }
    }

    Loader {
        id: appBarLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        // Above the body, so a body that scrolls never covers the bar or takes its presses.
        z: 1
        sourceComponent: root.appBar ? root.appBar : defaultAppBar
    }
    Item {
        id: bodyArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBarLoader.bottom
        anchors.bottom: root.extendBody || !bottomLoader.item ? parent.bottom : bottomLoader.top
        anchors.margins: root.padded ? Theme.defaultPadding : 0
    }
    Loader {
        id: bottomLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: root.bottomBar
    }
}
