import QtQuick
import Halvix

// The camera scanner: the camera's picture with a scan window; the first QR code with text
// closes the page with that text as its result.
BaseScreen {
    id: screen

    objectName: "qrScanner.screen"
    title: qsTrId("scan_qr_code")
    padded: false

    // The camera and the decoder come with a module of their own, loaded here and only here, so
    // the program does not load them at start-up. Without that module the page stays, saying
    // there is no camera.
    Loader {
        id: camera
        anchors.fill: parent
        source: "QrCameraPane.qml"
    }
    Loader {
        anchors.fill: parent
        active: camera.status === Loader.Error
        sourceComponent: Component {
            Item {
                QrScannerMessage {}
            }
        }
    }
}
