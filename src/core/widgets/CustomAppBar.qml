import QtQuick
import Halvix

// A flat app bar 56 high: leading part (a back button by default), centred title, actions.
Rectangle {
    id: root

    // The title view; `titleText` is the plain-text shortcut.
    property Component title: null
    property string titleText
    property Component leading: backButton
    property alias actions: actionRow.children
    property real actionsPadding: 0
    property color backgroundColor: Theme.scheme.appBarBackground

    objectName: "customAppBar"
    implicitHeight: 56
    implicitWidth: 390
    color: backgroundColor

    Component { id: backButton; BackButton {} }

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
        active: root.title !== null
        sourceComponent: root.title
    }
    AppText {
        anchors.centerIn: parent
        width: root.width - 2 * Math.max(leadingLoader.width + 4, actionRow.width + root.actionsPadding)
        visible: root.title === null
        text: root.titleText
        // Hidden under a title view, the text is still measured: in the body style, which the
        // page loads anyway, rather than in the heading face loaded for nothing.
        font: root.title === null ? Theme.text.headingSmall : Theme.text.bodyMedium
        color: Theme.scheme.appBarForeground
        // A long title takes a second line, smaller when it must, rather than losing its end.
        height: root.height - 4
        wrapMode: Text.Wrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 13
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: root.actionsPadding
        anchors.verticalCenter: parent.verticalCenter
    }
}
