import QtQuick
import QtQml.Models
import Halvix

// The introduction a new installation shows once: three slides, the last of which asks for
// the routing mode. Every decision lives in OnboardingModel.
BaseScreen {
    id: screen

    objectName: "onboarding.screen"
    padded: false
    backgroundColor: Theme.colors.bgElevated

    OnboardingModel {
        id: intro
        // The primary button moves the carousel through the model.
        onCurrentIndexChanged: if (carousel.currentIndex !== currentIndex) carousel.currentIndex = currentIndex
    }

    Component.onCompleted: Qt.callLater(intro.screenBuilt)

    appBar: Component {
        Column {
            CustomAppBar {
                width: parent.width
                leading: null
                backgroundColor: Theme.colors.bgElevated
                title: Component { HalvixLogo { color: Theme.colors.textPrimary } }
            }
            DividerSpace { width: parent.width }
        }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        ListView {
            id: carousel
            objectName: "onboarding.carousel"
            anchors.top: parent.top
            anchors.bottom: controls.top
            width: parent.width
            clip: true
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 300
            boundsBehavior: Flickable.StopAtBounds
            // Every slide stays built, so the mode cards follow the setting while out of view.
            cacheBuffer: Math.max(0, width * intro.slideCount)
            model: ObjectModel {
                WelcomeSlide { objectName: "onboarding.slide.welcome"; width: carousel.width; height: carousel.height }
                FeaturesSlide { objectName: "onboarding.slide.features"; width: carousel.width; height: carousel.height }
                RoutingModeSlide { width: carousel.width; height: carousel.height; onboarding: intro }
            }
            onCurrentIndexChanged: intro.currentIndex = currentIndex

            PageDots {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                anchors.horizontalCenter: parent.horizontalCenter
                count: intro.slideCount
                current: intro.currentIndex
                activeColor: intro.activeDotColor
            }
        }

        Column {
            id: controls
            anchors.bottom: parent.bottom
            width: parent.width

            PrimaryButton {
                objectName: "onboarding.primary"
                width: parent.width
                label: I18n.tr(intro.primaryLabelKey)
                whenPressed: () => intro.primaryPressed()
            }
            Item { width: 1; height: 12; visible: intro.skipVisible }
            AppTextButton {
                objectName: "onboarding.skip"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: intro.skipVisible
                label: I18n.tr("skip_connect_now")
                color: Theme.colors.textPrimary
                whenPressed: () => intro.skip()
            }
            Item { width: 1; height: 28 }
        }
    }
}
