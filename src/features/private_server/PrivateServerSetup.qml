import QtQuick
import Halvix

// The provider choice: where a new private server is deployed, or a server set up by hand.
BaseScreen {
    id: screen

    objectName: "privateServerSetup.screen"
    title: qsTrId("setup_a_private_server")

    PrivateServerSetupModel { id: setup }

    // One offer per provider; the card's button starts with that provider.
    readonly property var offers: [
        {
            provider: "digitalOcean",
            cta: qsTrId("continue_with_do"),
            card: {
                title: qsTrId("server_setup_do"),
                imagePath: "assets/images/digital_ocean_icon.svg",
                buttonText: qsTrId("continue_with_do"),
                features: [
                    qsTrId("easiest_setup_process"),
                    I18n.fill(qsTrId("server_setup_do_price"), ["$8"]),
                    qsTrId("seamless_integration"),
                    qsTrId("choose_your_server_location"),
                    I18n.fill(qsTrId("one_month_included"), [1])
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
                label: qsTrId("server_setup_manual")
                whenPressed: () => setup.openManualSetup()
            }
        }
    }
}
