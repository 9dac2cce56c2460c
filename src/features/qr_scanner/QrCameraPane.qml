import QtQuick
import Halvix
import Halvix.QrScanner

// The camera and its scanner, joined to the program: the scanner runs while its page is the
// top page, the first code closes the page with the code, and its lines go to the program's log.
Item {
    id: pane

    QrScannerHost { id: host }

    QrCodeScannerModel {
        id: scannerModel
        shown: host.shown
        onCodeFound: text => host.deliver(text)
        onLogRequested: (isError, text) => host.log(isError, text)
    }

    QrCameraView {
        anchors.fill: parent
        scanner: scannerModel
    }

    QrScannerMessage {
        visible: !scannerModel.hasCamera || scannerModel.errorText.length > 0
        errorText: scannerModel.errorText
    }
}
