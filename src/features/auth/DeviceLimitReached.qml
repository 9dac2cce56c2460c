import QtQuick
import Halvix

// The account has its full number of devices: pick one to remove, then the sign-in repeats.
BaseScreen {
    id: screen
    objectName: "deviceLimit.screen"

    property var devices: []
    property string selectedId

    AuthFlowModel { id: flow }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 16
            topPadding: 24

            AppText {
                width: parent.width
                text: qsTrId("device_limit_reached")
                font: Theme.text.headingMedium
            }
            AppText {
                width: parent.width
                text: qsTrId("device_limit_reached_message")
                font: Theme.text.bodyMedium
                color: Theme.colors.textSecondary
            }
            SectionLabel { text: qsTrId("your_devices") }
            AppCard {
                width: parent.width
                DeviceChoiceList {
                    width: parent.width
                    devices: screen.devices
                    selectedId: screen.selectedId
                    onPicked: (id) => screen.selectedId = id
                }
            }
            PrimaryButton {
                objectName: "deviceLimit.remove"
                width: parent.width
                label: qsTrId("remove_device_and_sign_in")
                enabled: screen.selectedId.length > 0
                whenPressed: () => flow.removeDeviceAndLogin(screen.selectedId)
            }
            AppTextButton {
                objectName: "deviceLimit.cancel"
                anchors.horizontalCenter: parent.horizontalCenter
                label: qsTrId("cancel_sign_in")
                whenPressed: () => flow.cancelSignIn()
            }
        }
    }
}
