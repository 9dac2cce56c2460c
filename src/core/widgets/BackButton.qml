import QtQuick
import QtQuick.Templates as T
import Halvix

// Pops the current route (the router does nothing when there is nothing to pop).
T.Button {
    id: root

    // What the button says in the tooltip and to a screen reader.
    property string tooltip: qsTrId("back")

    objectName: "backButton"
    hoverEnabled: true
    padding: 8
    implicitWidth: 40
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: KitNavigation.pop()

    contentItem: AppImage {
        path: "assets/images/arrow_back.svg"
        // Points the way back: to the right in a right-to-left layout.
        mirrorInRightToLeft: true
        width: 24
        height: 24
    }
    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: 24
        color: root.pressed || root.hovered ? Theme.scheme.hover : "transparent"
    }
    ToolTipArea { text: root.tooltip; shown: root.hovered }

    FocusRing { shown: root.visualFocus; controlRadius: 24 }
}
