import QtQuick
import Halvix

// A centred spinner for content that is loading.
Item {
    objectName: "spinner"
    implicitWidth: 36
    implicitHeight: 36
    ProgressArc {
        anchors.centerIn: parent
        color: Theme.scheme.spinner
    }
}
