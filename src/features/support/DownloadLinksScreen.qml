import QtQuick
import Halvix

// Where to get the program: the web site, two alternatives for when it is blocked, and the
// download link of every platform.
BaseScreen {
    id: screen

    objectName: "downloadLinks.screen"
    title: qsTrId("download_links")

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
                path: "assets/images/glob_illustration.png"
                fit: Image.PreserveAspectFit
                height: 180
                width: 180
            }

            AppCard {
                width: parent.width
                AppTile {
                    objectName: "downloadLinks.website"
                    width: parent.width
                    label: qsTrId("halvix_io")
                    leadingIcon: "assets/images/halvix_logo_round.svg"
                    iconUseThemeColor: false
                    tooltip: SupportLinks.website
                    whenPressed: () => UrlUtils.openUrl(SupportLinks.website)
                    trailing: Component {
                        AppImage { path: "assets/images/outside_brower.svg"; width: 20; height: 20 }
                    }
                }
            }

            AppText {
                width: parent.width
                text: qsTrId("alternative_download_links")
                font: Theme.text.titleSmall
                color: Theme.colors.textSecondary
            }

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    AppLinkTile {
                        objectName: "downloadLinks.github"
                        width: parent.width
                        label: qsTrId("github_download_page")
                        leadingIcon: "assets/images/github.svg"
                        url: SupportLinks.githubDownloadPage
                        open: (url) => UrlUtils.openWithSystemBrowser(url)
                    }
                    DividerSpace { width: parent.width }
                    AppLinkTile {
                        objectName: "downloadLinks.telegramBot"
                        width: parent.width
                        label: qsTrId("telegram_bot")
                        leadingIcon: "assets/images/telegram.svg"
                        url: SupportLinks.telegramBot
                        open: (url) => UrlUtils.openWithSystemBrowser(url)
                    }
                }
            }

            AppText {
                width: parent.width
                text: qsTrId("if_you_cannot_access_website")
                font: Theme.text.bodyMedium
                color: Theme.colors.textSecondary
            }

            DividerSpace { width: parent.width }

            AppText {
                width: parent.width
                text: qsTrId("available_on")
                font: Theme.text.titleSmall
            }

            Flow {
                id: platforms
                objectName: "downloadLinks.platforms"
                width: parent.width
                spacing: 8
                // Spread the cards evenly over the row.
                leftPadding: Math.max(0, (width - platformCount * 62 - (platformCount - 1) * spacing) / 2)
                readonly property int platformCount: SupportLinks.platforms.length
                Repeater {
                    model: SupportLinks.platforms
                    PlatformCard {
                        required property var modelData
                        objectName: "downloadLinks.platform." + modelData.name
                        iconPath: modelData.icon
                        Accessible.name: modelData.name
                        Accessible.onPressAction: SupportLinks.openPlatform(modelData.name)
                        whenPressed: () => SupportLinks.openPlatform(modelData.name)
                    }
                }
            }
            Item { width: 1; height: 8 }
        }
    }
}
