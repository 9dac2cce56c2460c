import QtQuick
import Halvix

// The help hub: the issue report and the diagnostic logs, the outside help pages, the
// download links and social accounts, and the program's version.
BaseScreen {
    id: screen

    objectName: "support.screen"
    title: KitText.capitalized(qsTrId("support"))

    Flickable {
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: 16

            AppImage {
                anchors.horizontalCenter: parent.horizontalCenter
                path: "assets/images/support_illustration.svg"
                useThemeColor: false
                height: 180
                width: 180
            }

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    AppTile {
                        objectName: "support.reportIssue"
                        width: parent.width
                        label: qsTrId("report_an_issue")
                        leadingIcon: "assets/images/error_outline.svg"
                        whenPressed: () => SupportLinks.openReportIssue()
                    }
                    DividerSpace { width: parent.width }
                    AppTile {
                        objectName: "support.logs"
                        width: parent.width
                        label: qsTrId("diagnostic_logs")
                        leadingIcon: "assets/images/code.svg"
                        whenPressed: () => SupportLinks.openLogs()
                    }
                }
            }

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    Repeater {
                        model: [
                            { name: "forum", key: "halvix_user_forum", icon: "assets/images/forum.svg", url: SupportLinks.forum },
                            { name: "faq", key: "frequently_asked_questions", icon: "assets/images/info.svg", url: SupportLinks.faq },
                            { name: "privacy", key: "privacy_policy", icon: "assets/images/lock.svg", url: SupportLinks.privacyPolicy },
                            { name: "terms", key: "terms_of_service", icon: "assets/images/document.svg", url: SupportLinks.termsOfService }
                        ]
                        Column {
                            id: linkRow
                            required property var modelData
                            required property int index
                            width: parent.width
                            DividerSpace { width: parent.width; visible: linkRow.index > 0 }
                            AppLinkTile {
                                objectName: "support.link." + linkRow.modelData.name
                                width: parent.width
                                label: qsTrId(linkRow.modelData.key)
                                leadingIcon: linkRow.modelData.icon
                                url: linkRow.modelData.url
                                open: (url) => UrlUtils.tryLaunchExternalUrl(url)
                            }
                        }
                    }
                }
            }

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    AppTile {
                        objectName: "support.downloadLinks"
                        width: parent.width
                        label: qsTrId("download_links")
                        leadingIcon: "assets/images/desktop.svg"
                        whenPressed: () => AppRouter.navigate("/download-links")
                    }
                    DividerSpace { width: parent.width }
                    AppTile {
                        objectName: "support.followUs"
                        width: parent.width
                        label: qsTrId("follow_us")
                        leadingIcon: "assets/images/thumb.svg"
                        whenPressed: () => AppRouter.navigate("/follow-us")
                    }
                }
            }

            // The version row.
            Rectangle {
                objectName: "support.version"
                width: parent.width
                height: 56
                radius: 16
                color: Theme.colors.textInverse
                border.width: 1
                border.color: Theme.colors.bgCallout
                AppText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("halvix_version")
                    font: Theme.text.bodyLarge
                }
                AppText {
                    objectName: "support.versionLabel"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: SupportLinks.versionLabel
                    font: Theme.text.bodyLarge
                    color: Theme.colors.textLink
                }
            }
            Item { width: 1; height: 8 }
        }
    }
}
