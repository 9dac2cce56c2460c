import QtQuick
import Halvix

// An entry with a subtitle and a switch at the end. The switch calls `whenSwitched` with
// the value it asks for; the caller decides what a tap on the row does.
MenuEntry {
    id: root

    property bool switchedOn: false
    property string subtitleText
    property int subtitleLines: 1
    property var whenSwitched: null

    Accessible.role: Accessible.CheckBox
    Accessible.checked: switchedOn
    subtitlePart: SubtitleText {
        text: root.subtitleText
        maximumLineCount: root.subtitleLines
        wrapMode: root.subtitleLines > 1 ? Text.WordWrap : Text.NoWrap
    }
    trailingPart: SwitchButton {
        objectName: root.objectName + ".switch"
        text: root.label
        value: root.switchedOn
        whenChanged: root.whenSwitched
    }
}
