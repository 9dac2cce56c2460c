import QtQuick
import Halvix

// The provider choice: where a new private server is deployed, or a server set up by hand.
BaseScreen {
    id: screen

    objectName: "privateServerSetup.screen"
    title: I18n.tr("setup_a_private_server")

    PrivateServerSetupModel { id: setup }

    // One offer per provider; the card's button starts with that provider.
    readonly property var offers: [
        {
            provider: "digitalOcean",
            cta: I18n.tr("continue_with_do"),
            card: {
                title: I18n.tr("server_setup_do"),
                imagePath: "assets/images/digital_ocean_icon.svg",
                buttonText: I18n.tr("continue_with_do"),
                features: [
                    I18n.tr("easiest_setup_process"),
                    I18n.fill("server_setup_do_price", ["$8"]),
                    I18n.tr("seamless_integration"),
                    I18n.tr("choose_your_server_location"),
                    I18n.fill("one_month_included", [1])
                ]
            }
        }
    ]

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            spacing: 16

            AppImage {
                anchors.horizontalCenter: parent.horizontalCenter
                path: "assets/images/server_rack.svg"
                useThemeColor: false
                width: 120
                height: 120
            }
            ProviderCarousel {
                objectName: "privateServerSetup.carousel"
                width: parent.width
                cards: screen.offers.map((offer) => offer.card)
                onCardPressed: (index) => setup.continueWith(screen.offers[index].provider)
            }
            SecondaryButton {
                objectName: "privateServerSetup.manual"
                width: parent.width
                label: I18n.tr("server_setup_manual")
                whenPressed: () => setup.openManualSetup()
            }
        }
    }
}
