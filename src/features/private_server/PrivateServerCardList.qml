import QtQuick
import Halvix

// The stored private servers of one tab as cards: removal for every server, sharing for the
// user's own ones (`own`).
ListView {
    id: list

    property bool own: true
    signal removeRequested(string serverName)
    signal shareRequested(string serverName)

    clip: true
    spacing: 12

    delegate: AppCard {
        id: row
        required property var modelData
        readonly property PrivateServerCardList list: ListView.view as PrivateServerCardList
        readonly property string serverName: modelData.serverName
        readonly property bool own: list ? list.own : false

        objectName: "managePrivateServer.row." + serverName
        width: list ? list.width : 0
        padding: 8

        Column {
            width: parent.width
            spacing: 8
            AppTile {
                width: parent.width
                label: row.serverName
                leadingPart: Flag { countryCode: row.modelData.countryCode; width: 25; height: 18 }
                subtitlePart: AppText {
                    text: row.modelData.locationName
                    font: Theme.text.labelLarge
                    color: Theme.colors.textSecondary
                }
                trailingPart: AppIconButton {
                    objectName: "managePrivateServer.remove." + row.serverName
                    iconPath: "assets/images/delete.svg"
                    iconSize: 24
                    accessibleName: qsTrId("remove")
                    whenPressed: () => row.list.removeRequested(row.serverName)
                }
            }
            PrimaryButton {
                objectName: "managePrivateServer.share." + row.serverName
                visible: row.own
                width: parent.width
                label: qsTrId("share_access_key")
                iconPath: "assets/images/share_v2.svg"
                iconColor: Theme.scheme.primaryButtonText
                whenPressed: () => row.list.shareRequested(row.serverName)
            }
        }
    }
}
