import QtQuick
import Halvix

// How the automatic routing decides what bypasses the tunnel.
BaseScreen {
    id: screen

    objectName: "splitTunnelingInfo.screen"

    appBar: Component {
        CustomAppBar {
            leading: null
            title: Component {
                AppText { text: qsTrId("automatic_mode"); font: Theme.text.headingSmall; color: Theme.colors.textPrimary }
            }
            actions: [
                AppIconButton {
                    objectName: "splitTunnelingInfo.close"
                    iconPath: "assets/images/close.svg"
                    accessibleName: qsTrId("close")
                    whenPressed: () => AppRouter.pop()
                }
            ]
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: info.implicitHeight

        Column {
            id: info
            width: parent.width

            AppText {
                width: parent.width
                bottomPadding: 16
                text: qsTrId("split_tunneling_description")
                font: Theme.text.bodyLarge
                lineHeight: 1.625
                color: Theme.colors.textPrimary
            }
            SubsectionTitle { leading: "🌍 "; title: qsTrId("region_specific_rules"); large: true }
            AppText {
                width: parent.width
                bottomPadding: 16
                text: qsTrId("location_based_rules")
                font: Theme.text.bodyLarge
                lineHeight: 1.625
                color: Theme.colors.textPrimary
            }
            SubsectionTitle { leading: "🔒"; title: qsTrId("censored_regions") }
            BulletList {
                width: parent.width
                items: [qsTrId("blocked_sites_proxied"), qsTrId("unblocked_sites_bypass")]
                textFont: Theme.text.bodyMedium
                textColor: Theme.colors.textSecondary
                bulletColor: Theme.colors.textTertiary
                lineHeight: 1.5
            }
            SubsectionTitle { leading: "✅"; title: qsTrId("uncensored_regions") }
            BulletList {
                width: parent.width
                items: [qsTrId("trusted_sites_bypass"), qsTrId("examples_of_bypassed_sites")]
                textFont: Theme.text.bodyMedium
                textColor: Theme.colors.textSecondary
                bulletColor: Theme.colors.textTertiary
                lineHeight: 1.5
            }
            Item { width: 1; height: 16 }
            LinkText {
                width: parent.width
                plainText: qsTrId("routing_rules_vary")
                linkText: qsTrId("view_the_full_list")
                whenTapped: () => {}
            }
        }
    }
}
