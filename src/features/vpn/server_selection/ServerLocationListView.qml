import QtQuick
import Halvix

// The catalogue: a spinner while loading, the error text, "No locations available", or one
// row per country ordered by name.
Flickable {
    id: root

    required property ServerSelectionModel selection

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
                    width: parent.width
                    selection: root.selection
                }
            }
        }
    }
}
