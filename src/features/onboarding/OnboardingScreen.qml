import QtQuick
import Halvix

// The introduction a new installation shows once: three slides, the last of which asks for
// the routing mode. Every decision lives in OnboardingModel.
BaseScreen {
    id: screen

    objectName: "onboarding.screen"
    padded: false
    backgroundColor: Theme.colors.bgElevated

    // The introduction has no way back: only completing or skipping it closes it.
    function handleBack(): bool { return true }

    OnboardingModel {
        id: intro
        // The primary button moves the carousel through the model.
        onCurrentIndexChanged: if (carousel.currentIndex !== currentIndex) carousel.currentIndex = currentIndex
    }

    // Tells the model once the screen is built, after the current event.
    Timer {
        interval: 0
        running: true
        onTriggered: intro.screenBuilt()
    }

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

        // The slides side by side, moved as one strip: the strip's place follows the slide
        // index alone, so a resize or a change of writing direction never moves to another
        // slide. In a right-to-left language the strip is mirrored, so the slides follow the
        // reading direction and a swipe towards the start of the line shows the next one.
        Item {
            id: carousel
            objectName: "onboarding.carousel"

            // The slide shown; a swipe or the model's primary button changes it.
            property int currentIndex: 0
            // Where the strip stands, in slides: the index at rest, in between while it moves.
            // A resize keeps it, so the same slide stays in view.
            property real position: 0
            readonly property bool mirrored: LayoutMirroring.enabled
            // +1 when a drag to the right goes back (left to right), -1 when it goes on.
            readonly property int backwards: mirrored ? -1 : 1

            anchors.top: parent.top
            anchors.bottom: controls.top
            width: parent.width
            clip: true
            onCurrentIndexChanged: {
                intro.currentIndex = currentIndex
                position = currentIndex
            }
            Behavior on position {
                enabled: !swipe.active
                NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
            }

            Row {
                id: strip
                x: -(carousel.mirrored ? intro.slideCount - 1 - carousel.position : carousel.position) * carousel.width
                height: carousel.height

                WelcomeSlide { objectName: "onboarding.slide.welcome"; width: carousel.width; height: carousel.height }
                // The slides out of view are made in the window's idle time, after the first
                // one is on screen.
                Loader {
                    width: carousel.width
                    height: carousel.height
                    asynchronous: true
                    sourceComponent: Component { FeaturesSlide { objectName: "onboarding.slide.features" } }
                }
                Loader {
                    width: carousel.width
                    height: carousel.height
                    asynchronous: true
                    Component.onCompleted: setSource("RoutingModeSlide.qml", { onboarding: intro })
                }
            }

            DragHandler {
                id: swipe
                target: null
                yAxis.enabled: false
                onTranslationChanged: {
                    if (!swipe.active || carousel.width <= 0)
                        return
                    // No pulling past the first or the last slide.
                    const moved = carousel.currentIndex - carousel.backwards * swipe.translation.x / carousel.width
                    carousel.position = Math.max(0, Math.min(intro.slideCount - 1, moved))
                }
                onActiveChanged: {
                    if (swipe.active)
                        return
                    const step = carousel.position - carousel.currentIndex
                    if (Math.abs(step) > 0.2)
                        carousel.currentIndex += step > 0 ? 1 : -1
                    else
                        carousel.position = carousel.currentIndex
                }
            }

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
                label: qsTrId(intro.primaryLabelKey)
                whenPressed: () => intro.primaryPressed()
            }
            Item { width: 1; height: 12; visible: intro.skipVisible }
            AppTextButton {
                objectName: "onboarding.skip"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: intro.skipVisible
                label: qsTrId("skip_introduction")
                color: Theme.colors.textPrimary
                whenPressed: () => intro.skip()
            }
            Item { width: 1; height: 28 }
        }
    }
}
