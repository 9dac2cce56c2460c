import QtQuick
import Halvix

// An entry that opens another page: icon, label, an optional value in the link colour and
// a forward arrow at the end.
MenuEntry {
    id: root

    trailingPart: Row {
        spacing: 4
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.value.length > 0
            text: root.value
            font: Theme.text.titleMedium
            color: Theme.colors.textLink
            wrapMode: Text.NoWrap
        }
        ForwardArrow { anchors.verticalCenter: parent.verticalCenter }
    }
}
