import QtQuick
import Halvix

// The catalogue: a spinner while loading, the error text, "No locations available", or one
// row per country ordered by name.
Flickable {
    id: root

    required property ServerSelectionModel selection
    // Where the rows start on the page: what lies above them changes the page's height when
    // it changes.
    readonly property real rowsAt: {
        root.contentHeight
        rows.y
        return rows.mapToItem(content, 0, 0).y
    }

    objectName: "serverSelection.catalogue"
    contentHeight: content.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        width: root.width
        bottomPadding: 16

        HeaderText {
            x: 16
            text: qsTrId("halvix_servers")
        }
        AppCard {
            x: 16
            width: parent.width - 32

            Column {
                width: parent.width

                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.selection.catalogueState === "loading"
                }
                AppText {
                    objectName: "serverSelection.catalogueMessage"
                    width: parent.width
                    padding: 16
                    visible: root.selection.catalogueState === "error" || root.selection.catalogueState === "empty"
                    horizontalAlignment: Text.AlignHCenter
                    text: root.selection.catalogueState === "error" ? root.selection.catalogueError : "No locations available"
                }
                CountryRowList {
                    id: rows
                    width: parent.width
                    selection: root.selection
                    // A screen above and below the view, so a scroll finds its rows built.
                    nearTop: root.contentY - root.rowsAt - root.height
                    nearBottom: root.contentY - root.rowsAt + 2 * root.height
                }
            }
        }
    }
}
