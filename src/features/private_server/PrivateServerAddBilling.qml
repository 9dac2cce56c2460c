import QtQuick
import Halvix

// The provider account cannot create servers yet: how to add a payment method, then check again.
BaseScreen {
    id: screen

    objectName: "privateServerAddBilling.screen"
    title: qsTrId("add_billing_details")

    PrivateServerAddBillingModel { id: billing }

    component Step: Row {
        id: step
        property string number
        default property alias content: body.data
        width: parent ? parent.width : 0
        spacing: 0
        AppText {
            id: numberText
            text: qsTrId(step.number) + ". "
            font: Theme.text.bodyMedium
        }
        Flow {
            id: body
            width: step.width - numberText.width
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            spacing: 16

            InfoRow {
                width: parent.width
                text: qsTrId("do_billing_details_message")
            }
            AppCard {
                width: parent.width
                padding: 16
                Column {
                    width: parent.width
                    spacing: 12
                    AppImage {
                        path: "assets/images/credit_card.svg"
                        width: 32
                        height: 32
                    }
                    AppText {
                        width: parent.width
                        text: qsTrId("how_to_add_billing_details")
                        font: Theme.text.titleMedium
                    }
                    Step {
                        number: "1"
                        AppText { text: qsTrId("tap") + " "; font: Theme.text.bodyMedium }
                        AppText { text: qsTrId("open_system_settings"); font: Theme.text.bodyMediumBold }
                        AppText { text: " " + qsTrId("below_to_go_to_do"); font: Theme.text.bodyMedium; wrapMode: Text.Wrap; width: Math.min(implicitWidth, parent.width) }
                    }
                    Step {
                        number: "2"
                        AppText { text: qsTrId("add_payment_method"); font: Theme.text.bodyMedium; wrapMode: Text.Wrap; width: Math.min(implicitWidth, parent.width) }
                    }
                    Step {
                        number: "3"
                        AppText { text: qsTrId("return_to_halvix"); font: Theme.text.bodyMedium; wrapMode: Text.Wrap; width: Math.min(implicitWidth, parent.width) }
                    }
                }
            }
            PrimaryButton {
                objectName: "privateServerAddBilling.openSettings"
                width: parent.width
                label: qsTrId("open_system_settings")
                iconPath: "assets/images/outside_brower.svg"
                iconColor: Theme.scheme.primaryButtonText
                whenPressed: () => billing.openBillingPage()
            }
            SecondaryButton {
                objectName: "privateServerAddBilling.continue"
                width: parent.width
                label: qsTrId("continue")
                whenPressed: () => billing.continueClicked()
            }
        }
    }
}
