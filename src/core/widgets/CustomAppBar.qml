import QtQuick
import Halvix

// A flat app bar 56 high: leading part (a back button by default), centred title, actions.
Rectangle {
    id: root

    // The title view; `titleText` is the plain-text shortcut.
    property Component title: null
    property string titleText
    property Component leading: backButton
    property list<Item> actions
    property real actionsPadding: 0
    property color backgroundColor: Theme.scheme.appBarBackground

    objectName: "customAppBar"
    implicitHeight: 56
    implicitWidth: 390
    color: backgroundColor

    Component { id: backButton; BackButton {} }
    Component {
        id: plainTitle
        AppText {
            text: root.titleText
            font: Theme.text.headingSmall
            color: Theme.scheme.appBarForeground
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Loader {
        id: leadingLoader
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.leading
    }
    Loader {
        anchors.centerIn: parent
        width: root.width - 2 * Math.max(leadingLoader.width + 4, actionRow.width + root.actionsPadding)
        sourceComponent: root.title ? root.title : plainTitle
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: root.actionsPadding
        anchors.verticalCenter: parent.verticalCenter
        children: root.actions
    }
}
