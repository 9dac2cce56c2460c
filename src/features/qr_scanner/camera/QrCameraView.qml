import QtQuick
import QtMultimedia
import Halvix.QrScanner

// The camera's picture with the scan window. The frames it shows go to `scanner`, which also
// says whether there is a camera, whether it should run and what went wrong with it.
Item {
    id: view

    required property QrCodeScannerModel scanner

    // Only with a camera: without one there is nothing to capture.
    Loader {
        id: capture
        active: view.scanner.hasCamera
        sourceComponent: CaptureSession {
            camera: Camera {}
        }
    }
    // The session the loader made, joined to the view and the scanner from out here.
    readonly property Camera camera: capture.item ? (capture.item as CaptureSession).camera : null
    Binding {
        target: capture.item
        property: "videoOutput"
        value: output
        when: capture.item !== null
    }
    Binding {
        target: view.camera
        property: "active"
        value: view.scanner.cameraActive
        when: view.camera !== null
    }
    Connections {
        target: view.camera
        function onErrorOccurred(error, errorString) { view.scanner.cameraError(errorString) }
    }
    Binding {
        target: view.scanner
        property: "videoSink"
        value: output.videoSink
    }

    VideoOutput {
        id: output
        objectName: "qrScanner.view"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        visible: view.scanner.hasCamera
    }

    // The scan window, 250 by 300, its centre 100 above the middle, the rest dimmed.
    Item {
        id: overlay
        anchors.fill: parent
        visible: view.scanner.hasCamera && view.scanner.errorText.length === 0

        readonly property rect window: Qt.rect((width - 250) / 2, (height - 300) / 2 - 100, 250, 300)

        Rectangle { x: 0; y: 0; width: parent.width; height: overlay.window.y; color: view.scanner.dimColor }
        Rectangle {
            x: 0; y: overlay.window.y + overlay.window.height
            width: parent.width; height: parent.height - y
            color: view.scanner.dimColor
        }
        Rectangle { x: 0; y: overlay.window.y; width: overlay.window.x; height: overlay.window.height; color: view.scanner.dimColor }
        Rectangle {
            x: overlay.window.x + overlay.window.width; y: overlay.window.y
            width: parent.width - x; height: overlay.window.height
            color: view.scanner.dimColor
        }
        Rectangle {
            objectName: "qrScanner.window"
            x: overlay.window.x; y: overlay.window.y
            width: overlay.window.width; height: overlay.window.height
            radius: 16
            color: "transparent"
            border.width: 4
            border.color: view.scanner.outlineColor
        }
    }
}
