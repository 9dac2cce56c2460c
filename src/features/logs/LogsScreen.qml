import QtQuick
import Halvix

// The core's log as it is written: keyed lines coloured by level and service, the view kept
// at the end while the user stays near it, and the log file shared from the app bar.
BaseScreen {
    id: screen

    objectName: "logs.screen"

    DiagnosticLogModel {
        id: logModel
        // Once per turn of the event loop, however many lines arrived in it.
        onJumpToEnd: jumpLater.restart()
        // The list gets its height only once it stands at the end of what was read: without
        // one it lays out no row, so the rows at the top of a long log are never made.
        Component.onCompleted: {
            start()
            logList.positionViewAtEnd()
            logList.placed = true
        }
    }
    Timer {
        id: jumpLater
        interval: 0
        onTriggered: screen.jumpToEnd()
    }

    function jumpToEnd() {
        if (logList.visible && logModel.follow && logList.count > 0)
            logList.positionViewAtEnd()
    }

    appBar: Component {
        CustomAppBar {
            titleText: qsTrId("Diagnostic Logs")
            actionsPadding: 24
            actions: [
                AppIconButton {
                    objectName: "logs.share"
                    iconPath: "assets/images/up_arrow.svg"
                    accessibleName: qsTrId("logs_share_message")
                    Accessible.role: Accessible.Button
                    activeFocusOnTab: true
                    whenPressed: () => logModel.share()
                }
            ]
        }
    }

    InfoRow {
        id: notice
        objectName: "logs.notice"
        width: parent.width
        visible: logModel.state === "error"
        text: qsTrId("cannot_view_logs")
    }

    Rectangle {
        objectName: "logs.panel"
        anchors.top: notice.visible ? notice.bottom : parent.top
        anchors.topMargin: notice.visible ? 16 : 0
        anchors.bottom: parent.bottom
        width: parent.width
        color: Theme.colors.bgElevated
        border.width: 1
        border.color: Theme.colors.bgCallout
        radius: 16
        clip: true

        LoadingIndicator {
            anchors.centerIn: parent
            visible: logModel.state === "loading"
        }

        AppText {
            objectName: "logs.error"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: logModel.state === "error"
            horizontalAlignment: Text.AlignHCenter
            text: qsTrId("error") + ": " + logModel.errorText
            font: Theme.monospace(12)
        }

        ListView {
            id: logList
            objectName: "logs.list"
            property bool placed: false

            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 8
            height: placed ? parent.height - 16 : 0
            visible: logModel.state === "data"
            model: logModel
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: qsTrId("Diagnostic Logs")
            Keys.onUpPressed: flick(0, 800)
            Keys.onDownPressed: flick(0, -800)

            onContentYChanged: logModel.scrolled(contentHeight, height, contentY - originY)
            onHeightChanged: screen.jumpToEnd()

            delegate: LogLineItem {
                required entry

                width: ListView.view.width
                height: implicitHeight
                textColor: Theme.colors.textPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: displayText
            }
        }
    }
}
