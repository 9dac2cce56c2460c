import QtQuick

// Covers a page whose renderer process ended (it crashed or was killed): the view would stay
// blank and the flow behind it would wait for ever. Offers to load the page again or to close
// the window, which ends the flow as closing it by hand does.
Rectangle {
    id: notice
    property string message
    property string reloadText
    property string closeText
    signal reloadRequested
    signal closeRequested

    // The desktop's own colours: this process has none of the program's theme.
    color: notice.palette.window
    visible: false
    // Keyboard users land on Reload; the page under the notice has nothing to offer.
    onVisibleChanged: {
        const first = buttons.itemAt(0)
        if (notice.visible && first)
            first.forceActiveFocus()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 20

        Text {
            width: parent.width
            text: notice.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 18
            color: notice.palette.windowText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            Repeater {
                id: buttons
                model: [
                    { label: notice.reloadText, reload: true },
                    { label: notice.closeText, reload: false }
                ]
                delegate: Rectangle {
                    id: button
                    required property var modelData
                    width: Math.max(112, label.implicitWidth + 32)
                    height: 40
                    radius: 8
                    color: button.modelData.reload ? notice.palette.highlight : notice.palette.button
                    border.width: button.activeFocus ? 2 : 0
                    border.color: button.palette.windowText
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: button.modelData.label
                    Accessible.onPressAction: button.trigger()

                    function trigger() {
                        if (button.modelData.reload)
                            notice.reloadRequested()
                        else
                            notice.closeRequested()
                    }

                    Keys.onReturnPressed: button.trigger()
                    Keys.onEnterPressed: button.trigger()
                    Keys.onSpacePressed: button.trigger()

                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: button.modelData.label
                        font.pixelSize: 15
                        color: button.modelData.reload ? notice.palette.highlightedText : notice.palette.buttonText
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: button.trigger()
                    }
                }
            }
        }
    }
}
