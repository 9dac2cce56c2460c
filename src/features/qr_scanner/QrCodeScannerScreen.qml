import QtQuick
import QtMultimedia
import Halvix

// The camera scanner: the camera's picture with a scan window; the first QR code with text
// closes the page with that text as its result.
BaseScreen {
    id: screen

    objectName: "qrScanner.screen"
    title: qsTrId("scan_qr_code")
    padded: false

    QrCodeScannerModel {
        id: scanner
        videoSink: output.videoSink
    }

    // Only with a camera: without one there is nothing to capture.
    Loader {
        id: capture
        active: scanner.hasCamera
        sourceComponent: CaptureSession {
            camera: Camera {}
        }
    }
    // The session the loader made, joined to the page's view and scanner from out here.
    readonly property Camera camera: capture.item ? (capture.item as CaptureSession).camera : null
    Binding {
        target: capture.item
        property: "videoOutput"
        value: output
        when: capture.item !== null
    }
    Binding {
        target: screen.camera
        property: "active"
        value: scanner.cameraActive
        when: screen.camera !== null
    }
    Connections {
        target: screen.camera
        function onErrorOccurred(error, errorString) { scanner.cameraError(errorString) }
    }

    VideoOutput {
        id: output
        objectName: "qrScanner.view"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        visible: scanner.hasCamera
    }

    // The scan window, 250 by 300, its centre 100 above the middle, the rest dimmed.
    Item {
        id: overlay
        anchors.fill: parent
        visible: scanner.hasCamera && scanner.errorText.length === 0

        readonly property rect window: Qt.rect((width - 250) / 2, (height - 300) / 2 - 100, 250, 300)

        Rectangle { x: 0; y: 0; width: parent.width; height: overlay.window.y; color: scanner.dimColor }
        Rectangle {
            x: 0; y: overlay.window.y + overlay.window.height
            width: parent.width; height: parent.height - y
            color: scanner.dimColor
        }
        Rectangle { x: 0; y: overlay.window.y; width: overlay.window.x; height: overlay.window.height; color: scanner.dimColor }
        Rectangle {
            x: overlay.window.x + overlay.window.width; y: overlay.window.y
            width: parent.width - x; height: overlay.window.height
            color: scanner.dimColor
        }
        Rectangle {
            objectName: "qrScanner.window"
            x: overlay.window.x; y: overlay.window.y
            width: overlay.window.width; height: overlay.window.height
            radius: 16
            color: "transparent"
            border.width: 4
            border.color: scanner.outlineColor
        }
    }

    AppText {
        objectName: "qrScanner.message"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !scanner.hasCamera || scanner.errorText.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: scanner.errorText.length > 0 ? "Error: " + scanner.errorText : qsTrId("no_camera_found")
        color: scanner.errorText.length > 0 ? Theme.colors.borderError : Theme.colors.textSecondary
        font: Theme.text.bodyLarge
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Connections {
        target: AppRouter
        function onDepthChanged() { scanner.resume() }
    }
}
