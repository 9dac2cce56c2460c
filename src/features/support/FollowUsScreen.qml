import QtQuick
import Halvix

// The maker's social accounts; the set follows the country of the public IP address.
BaseScreen {
    id: screen

    objectName: "followUs.screen"
    title: qsTrId("follow_us")

    FollowUsModel {
        id: followUs
        Component.onCompleted: start()
    }

    AppCard {
        objectName: "followUs.list"
        width: parent.width
        Column {
            width: parent.width
            AppLinkTile {
                objectName: "followUs.telegram"
                width: parent.width
                visible: followUs.telegramUrl.length > 0
                label: qsTrId("telegram")
                leadingIcon: "assets/images/telegram.svg"
                url: followUs.telegramUrl
                open: (url) => UrlUtils.openWithSystemBrowser(url)
            }
            DividerSpace { width: parent.width; visible: followUs.telegramUrl.length > 0 }
            AppLinkTile {
                objectName: "followUs.instagram"
                width: parent.width
                visible: followUs.instagramUrl.length > 0
                label: qsTrId("instagram")
                leadingIcon: "assets/images/instagram.svg"
                url: followUs.instagramUrl
                open: (url) => UrlUtils.openWithSystemBrowser(url)
            }
            DividerSpace { width: parent.width; visible: followUs.instagramUrl.length > 0 }
            AppLinkTile {
                objectName: "followUs.x"
                width: parent.width
                visible: followUs.xUrl.length > 0
                label: qsTrId("x")
                leadingIcon: "assets/images/x.svg"
                url: followUs.xUrl
                open: (url) => UrlUtils.openWithSystemBrowser(url)
            }
        }
    }
}
