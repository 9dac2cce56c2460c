import QtQuick
import Halvix

// Asks the user to install or approve the program's network extension.
BaseScreen {
    id: screen

    objectName: "macosExtension.screen"

    MacosExtensionNotifier {
        id: notifier
        onStateChanged: reactLater.restart()
    }
    // Reacts once per turn of the event loop, also to the state the page opens with.
    Timer {
        id: reactLater
        interval: 0
        running: true
        onTriggered: notifier.react()
    }

    appBar: Component {
        CustomAppBar {
            leading: null
            title: Component {
                Item {
                    implicitHeight: logo.height
                    HalvixLogo { id: logo; anchors.centerIn: parent; color: Theme.colors.textPrimary }
                }
            }
            actions: [
                AppIconButton {
                    objectName: "macosExtension.close"
                    iconPath: "assets/images/close.svg"
                    accessibleName: qsTrId("close")
                    Accessible.role: Accessible.Button
                    Accessible.onPressAction: AppRouter.pop()
                    activeFocusOnTab: true
                    whenPressed: () => AppRouter.pop()
                }
            ]
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: 16

            AppImage {
                anchors.horizontalCenter: parent.horizontalCenter
                path: "assets/images/sys_dialog.svg"
                useThemeColor: false
                width: 200
                height: 200
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("enable_network_extension")
                font: Theme.text.headingSmall
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("enable_network_extension_message")
                color: Theme.colors.textSecondary
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                AppText { text: qsTrId("click"); wrapMode: Text.NoWrap; color: Theme.colors.textSecondary }
                AppText { text: qsTrId("open_system_settings"); wrapMode: Text.NoWrap; font.bold: true }
                AppText { text: qsTrId("when_prompted"); wrapMode: Text.NoWrap; color: Theme.colors.textSecondary }
            }
            Item { width: 1; height: 8 }
            PrimaryButton {
                objectName: "macosExtension.install"
                width: parent.width
                label: notifier.requiresApproval ? qsTrId("activate_extension") : qsTrId("install_now")
                Accessible.onPressAction: notifier.onInstall()
                whenPressed: () => notifier.onInstall()
            }
        }
    }
}
