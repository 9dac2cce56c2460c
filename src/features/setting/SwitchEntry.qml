import QtQuick
import Halvix

// An entry with a subtitle and a switch at the end. The switch calls `whenSwitched` with
// the value it asks for; the caller decides what a tap on the row does.
AppTile {
    id: root

    property bool switchedOn: false
    property string subtitleText
    property int subtitleLines: 1
    property var whenSwitched: null

    width: parent ? parent.width : 358
    Accessible.role: Accessible.CheckBox
    Accessible.checked: switchedOn
    subtitle: Component {
        AppText {
            text: root.subtitleText
            font: Theme.text.labelMedium
            color: Theme.colors.textTertiary
            maximumLineCount: root.subtitleLines
            elide: Text.ElideRight
            wrapMode: root.subtitleLines > 1 ? Text.WordWrap : Text.NoWrap
        }
    }
    trailing: Component {
        SwitchButton {
            objectName: root.objectName + ".switch"
            text: root.label
            value: root.switchedOn
            whenChanged: root.whenSwitched
        }
    }
}
