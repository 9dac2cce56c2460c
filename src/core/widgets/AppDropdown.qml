import QtQuick
import QtQuick.Templates as T
import Halvix

// A labelled drop-down. `items` are {value, text} entries (or plain values shown as text);
// choosing one calls `whenChanged` with its value. The shown value follows `value` only: with
// no value the box shows `hintText`, never an entry that was not chosen.
Column {
    id: root

    property var value: null
    property var items: []
    property var whenChanged: null
    property string label
    property string iconPath
    property string hintText

    readonly property var entries: items.map(function(entry) {
        return (entry !== null && typeof entry === "object" && "value" in entry)
                ? entry : { value: entry, text: String(entry) }
    })
    readonly property int valueIndex: entries.findIndex(function(entry) { return entry.value === root.value })

    objectName: "appDropdown"
    spacing: 4
    width: 358

    AppText {
        visible: root.label.length > 0
        text: root.label
        leftPadding: 16
        font.family: Theme.text.labelLarge.family
        font.weight: Theme.text.labelLarge.weight
        font.pixelSize: 14 * Theme.fontScale
        color: Theme.colors.textSecondary
    }

    Rectangle {
        width: root.width
        height: 56
        radius: 16
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.borderInput

        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4

            AppImage {
                visible: root.iconPath.length > 0
                path: root.iconPath
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
            }
            T.ComboBox {
                id: combo
                objectName: "dropdownButton"
                width: parent.width - (root.iconPath.length > 0 ? 28 : 0)
                height: parent.height
                enabled: typeof root.whenChanged === "function"
                hoverEnabled: true
                model: root.entries
                textRole: "text"
                valueRole: "value"
                currentIndex: root.valueIndex
                leftPadding: 8
                font: Theme.text.bodyMedium
                Accessible.name: root.label
                focusPolicy: Qt.StrongFocus
                activeFocusOnTab: true

                onActivated: function(index) {
                    const chosen = root.entries[index].value
                    // The shown entry follows `value`, set by the caller.
                    currentIndex = Qt.binding(function() { return root.valueIndex })
                    if (typeof root.whenChanged === "function")
                        root.whenChanged.call(null, chosen)
                }

                contentItem: AppText {
                    leftPadding: combo.leftPadding
                    // Not the combo's own index: it moves to the first entry when the list fills.
                    text: root.valueIndex >= 0 ? root.entries[root.valueIndex].text : root.hintText
                    font: combo.font
                    color: root.valueIndex >= 0 ? Theme.colors.textPrimary : Theme.colors.textSecondary
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                indicator: AppImage {
                    x: combo.width - width - 4
                    y: (combo.height - height) / 2
                    path: "assets/images/arrow_forward.svg"
                    width: 20
                    height: 20
                    rotation: 90
                }
                background: Item {
                    FocusRing { shown: combo.visualFocus; controlRadius: 16 }
                }
                delegate: T.ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    // Made by the popup's list, which is as wide as the box and follows its
                    // highlighted entry.
                    highlighted: ListView.isCurrentItem
                    width: ListView.view ? ListView.view.width : 0
                    height: 44
                    hoverEnabled: true
                    leftPadding: 8
                    contentItem: AppText {
                        text: entry.modelData.text
                        font: Theme.text.bodyMedium
                        color: Theme.colors.textPrimary
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 16
                        color: entry.hovered || entry.highlighted ? Theme.scheme.hover : "transparent"
                    }
                }
                popup: T.Popup {
                    // Modal, so that Escape closes the list rather than the page under it.
                    modal: true
                    dim: false
                    y: combo.height
                    width: combo.width
                    implicitHeight: Math.min(contentItem.implicitHeight, 300)
                    padding: 0
                    contentItem: ListView {
                        clip: true
                        implicitHeight: contentHeight
                        model: combo.popup.visible ? combo.delegateModel : null
                        currentIndex: combo.highlightedIndex
                    }
                    background: Rectangle {
                        radius: 16
                        color: Theme.colors.bgElevated
                        border.width: 1
                        border.color: Theme.colors.borderInput
                    }
                }
            }
        }
    }
}
