import QtQuick
import Halvix

// The third slide: the two routing modes as cards, the stored one selected.
Item {
    id: root

    required property OnboardingModel onboarding

    Column {
        anchors.top: parent.top
        width: parent.width
        topPadding: 24

        AppText { width: parent.width; text: qsTrId("choose_your_routing_mode"); font: Theme.text.headingSmall; color: Theme.colors.textSecondary }
        Item { width: 1; height: 24 }
        RouteModeContainer {
            objectName: "onboarding.mode.smart"
            width: parent.width
            smart: true
            selected: root.onboarding.smartSelected
            whenTapped: () => root.onboarding.chooseRoutingMode(true)
        }
        Item { width: 1; height: 16 }
        RouteModeContainer {
            objectName: "onboarding.mode.full"
            width: parent.width
            smart: false
            selected: !root.onboarding.smartSelected
            whenTapped: () => root.onboarding.chooseRoutingMode(false)
        }
    }

    InfoRow {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        width: parent.width
        text: qsTrId("change_anytime_in_routing_mode_settings")
    }
}
