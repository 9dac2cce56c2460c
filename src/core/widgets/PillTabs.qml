import QtQuick
import QtQuick.Templates as T
import Halvix

// A row of rounded tabs named by translation keys; `current` is the index of the selected
// tab and a tap, Enter or the screen reader's press on another calls `chosen` with its index.
// Each tab's object name is `namePrefix` followed by its key.
Row {
    id: tabs

    property var keys: []
    property int current: 0
    property string namePrefix
    signal chosen(int index)

    spacing: 8

    Repeater {
        model: tabs.keys
        T.AbstractButton {
            id: tabButton
            required property string modelData
            required property int index
            // The repeater places its tabs in the row itself.
            readonly property PillTabs row: parent as PillTabs
            objectName: (row ? row.namePrefix : "") + modelData
            implicitHeight: 36
            implicitWidth: contentItem.implicitWidth + 32
            activeFocusOnTab: true
            Accessible.role: Accessible.PageTab
            Accessible.name: qsTrId(modelData)
            Accessible.onPressAction: tabButton.clicked()
            Keys.onReturnPressed: tabButton.clicked()
            Keys.onEnterPressed: tabButton.clicked()
            onClicked: if (row) row.chosen(index)
            background: Rectangle {
                radius: height / 2
                color: tabButton.row && tabButton.row.current === tabButton.index ? Theme.scheme.listTileSelected : "transparent"
                border.width: tabButton.visualFocus ? 2 : 0
                border.color: Theme.scheme.linkTextAccent
            }
            contentItem: AppText {
                text: qsTrId(tabButton.modelData)
                font: Theme.text.titleSmall
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
            }
        }
    }
}
