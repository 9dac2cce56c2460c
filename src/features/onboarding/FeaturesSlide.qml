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

        AppText { width: parent.width; text: qsTrId("what_makes_halvix_different"); font: Theme.text.headingSmall; color: Theme.colors.textSecondary }
        Item { width: 1; height: 8 }
        AppText { width: parent.width; text: qsTrId("built_for_privacy_speed_freedom"); font: Theme.text.bodyLarge; color: Theme.colors.textSecondary }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/smart_route_mode.svg"
            title: qsTrId("smart_routing_mode")
            description: qsTrId("region_specific_routing_description")
        }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/advance_protocol.svg"
            title: qsTrId("advanced_protocols")
            description: qsTrId("advanced_protocols_description")
        }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/private_server_intro.svg"
            title: qsTrId("private_servers")
            description: qsTrId("private_servers_description")
        }
        Item { width: 1; height: 24 }
        FeatureEntry {
            width: parent.width
            imagePath: "assets/images/non_profit.svg"
            title: qsTrId("nonprofit_mission")
            description: qsTrId("built_by_nonprofit")
        }
    }
}
