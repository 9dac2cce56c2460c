import QtQuick
import Halvix

// A titled sheet from the bottom: at most maxHeightRatio of the window's height, starting at
// its full height and draggable down to 0.85 of it. The content closes it with close().
Item {
    id: root
    objectName: "appBottomSheet"
    anchors.fill: parent

    property int entryId
    property string title
    property string contentUrl           // the caller's content: a URL or a component
    property Component contentComponent
    property var contentProperties: ({})
    property real maxHeightRatio: 0.75
    // The share of the available height the sheet takes, between 0.85 and 1.
    property real size: 1.0

    function close() { AppRouter.closeEntry(root.entryId) }

    DialogBarrier { entryId: root.entryId }

    Rectangle {
        id: sheet
        objectName: "bottomSheetBody"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: root.height * root.maxHeightRatio * root.size
        radius: 16
        color: Theme.scheme.sheetBackground
        clip: true

        // Squares the bottom corners: only the top ones are rounded.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: Math.min(parent.height, parent.radius)
            color: parent.color
        }

        DragHandler {
            id: drag
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            property real startSize: 1.0
            onActiveChanged: if (active) startSize = root.size
            onTranslationChanged: {
                const available = root.height * root.maxHeightRatio
                if (available > 0)
                    root.size = Math.max(0.85, Math.min(1.0, startSize - translation.y / available))
            }
        }

        Column {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top }
            Item { width: 1; height: 16 }
            AppText {
                x: 16
                width: parent.width - 32
                text: root.title
                font: Theme.text.headingSmall
                color: Theme.colors.textPrimary
            }
            DividerSpace {
                width: parent.width
                topPadding: 16
            }
        }

        Loader {
            id: contentLoader
            anchors { left: parent.left; right: parent.right; top: column.bottom; bottom: parent.bottom }
            Component.onCompleted: {
                if (root.contentComponent)
                    sourceComponent = root.contentComponent
                else if (root.contentUrl !== "")
                    setSource(root.contentUrl, Object.assign({ sheet: root }, root.contentProperties))
            }
            onLoaded: if (item && item.hasOwnProperty("sheet")) item.sheet = root
        }
    }
}
