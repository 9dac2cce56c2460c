import QtQuick
import Halvix

// The second slide: what sets the product apart, in four entries. It scrolls only when a
// language's texts do not fit.
Flickable {
    id: root

    contentHeight: content.implicitHeight
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    clip: true

    Column {
        id: content
        width: root.width
        topPadding: 24
        bottomPadding: 32
        spacing: 0

        AppText { width: parent.width; text: I18n.tr("what_makes_halvix_different"); font: Theme.text.headingSmall; color: Theme.colors.textSecondary }
        Item { width: 1; height: 8 }
        AppText { width: parent.width; text: I18n.tr("built_for_privacy_speed_freedom"); font: Theme.text.bodyLarge; color: Theme.colors.textSecondary }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/smart_route_mode.svg"
            title: I18n.tr("smart_routing_mode")
            description: I18n.tr("region_specific_routing_description")
        }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/advance_protocol.svg"
            title: I18n.tr("advanced_protocols")
            description: I18n.tr("advanced_protocols_description")
        }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/private_server_intro.svg"
            title: I18n.tr("private_servers")
            description: I18n.tr("private_servers_description")
        }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/non_profit.svg"
            title: I18n.tr("nonprofit_mission")
            description: I18n.tr("built_by_nonprofit")
        }
    }
}
