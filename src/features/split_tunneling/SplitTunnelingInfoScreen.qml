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
                AppText { text: I18n.tr("automatic_mode"); font: Theme.text.headingSmall; color: Theme.colors.textPrimary }
            }
            actions: [
                AppIconButton {
                    objectName: "splitTunnelingInfo.close"
                    iconPath: "assets/images/close.svg"
                    accessibleName: I18n.tr("close")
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
                text: I18n.tr("split_tunneling_description")
                font: Theme.text.bodyLarge
                lineHeight: 1.625
                color: Theme.colors.textPrimary
            }
            SubsectionTitle { leading: "🌍 "; title: I18n.tr("region_specific_rules"); large: true }
            AppText {
                width: parent.width
                bottomPadding: 16
                text: I18n.tr("location_based_rules")
                font: Theme.text.bodyLarge
                lineHeight: 1.625
                color: Theme.colors.textPrimary
            }
            SubsectionTitle { leading: "🔒"; title: I18n.tr("censored_regions") }
            BulletList {
                width: parent.width
                items: [I18n.tr("blocked_sites_proxied"), I18n.tr("unblocked_sites_bypass")]
                textFont: Theme.text.bodyMedium
                textColor: Theme.colors.textSecondary
                bulletColor: Theme.colors.textTertiary
            }
            SubsectionTitle { leading: "✅"; title: I18n.tr("uncensored_regions") }
            BulletList {
                width: parent.width
                items: [I18n.tr("trusted_sites_bypass"), I18n.tr("examples_of_bypassed_sites")]
                textFont: Theme.text.bodyMedium
                textColor: Theme.colors.textSecondary
                bulletColor: Theme.colors.textTertiary
            }
            Item { width: 1; height: 16 }
            LinkText {
                width: parent.width
                plainText: I18n.tr("routing_rules_vary")
                linkText: I18n.tr("view_the_full_list")
                whenTapped: () => {}
            }
        }
    }
}
