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
        Component.onCompleted: {
            start()
            logList.positionViewAtEnd()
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

    // What shows only when the log cannot be read is made only then: an open that reads the
    // log does not pay for it.
    Loader {
        id: notice
        width: parent.width
        active: logModel.state === "error"
        visible: active
        sourceComponent: InfoRow {
            objectName: "logs.notice"
            text: qsTrId("cannot_view_logs")
        }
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

        // The log is read before the first frame: the spinner is made only if it is still
        // being read once the page is up.
        Loader {
            anchors.centerIn: parent
            active: logModel.state === "loading"
            asynchronous: true
            sourceComponent: LoadingIndicator {}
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

        LogView {
            id: logList
            objectName: "logs.list"

            anchors.fill: parent
            anchors.margins: 8
            visible: logModel.state === "data"
            model: logModel
            textColor: Theme.colors.textPrimary
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: qsTrId("Diagnostic Logs")

            onViewportChanged: logModel.scrolled(contentHeight, height, contentY)
            onHeightChanged: screen.jumpToEnd()
        }
    }
}
