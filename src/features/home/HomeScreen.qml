import QtQuick
import Halvix

// The first screen: the connect switch above three rows (tunnel status, chosen location,
// routing mode; HomeBody.qml). Every decision lives in HomeScreenModel.
BaseScreen {
    id: screen

    objectName: "home.screen"
    padded: false

    function showConsentDialog() {
        AppDialog.customDialog(Qt.resolvedUrl("TelemetryDialogContent.qml"), [
            { text: qsTrId("dont_allow"), style: "muted", onPressed: (id) => { AppRouter.closeEntry(id); homeModel.answerTelemetry(false) } },
            { text: qsTrId("allow"), onPressed: (id) => { AppRouter.closeEntry(id); homeModel.answerTelemetry(true) } }
        ])
    }

    HomeScreenModel {
        id: homeModel
        onOpenOnboarding: AppRouter.navigate("/intro")
        // Signed out, the account road starts at the sign-in page.
        onOpenAccount: AppRouter.navigate(AppSettingNotifier.userLoggedIn ? "/account" : "/sign-in-email")
        onShowTelemetryDialog: consentLater.restart()
    }

    // Both run after the call that asked for them has returned: the model hears of the screen
    // once it is built, and the dialog opens outside the model's signal. At start-up the
    // screen is built before the window shows, so the introduction a first start opens comes
    // with the window's first frame instead of sliding in over it.
    Component.onCompleted: homeModel.screenBuilt()
    Timer {
        id: consentLater
        interval: 0
        onTriggered: screen.showConsentDialog()
    }

    appBar: Component {
        Column {
            CustomAppBar {
                width: parent.width
                leading: Component {
                    AppIconButton {
                        objectName: "home.menu"
                        iconPath: "assets/images/menu.svg"
                        accessibleName: qsTrId("settings")
                        whenPressed: () => AppRouter.navigate("/setting")
                    }
                }
                title: Component { HalvixLogo { color: Theme.colors.textPrimary } }
                actions: [
                    AppIconButton {
                        objectName: "home.account"
                        iconPath: "assets/images/account_circle.svg"
                        accessibleName: qsTrId("account")
                        whenPressed: () => homeModel.accountTapped()
                    }
                ]
            }
            DividerSpace { width: parent.width }
        }
    }

    // On a first start the introduction covers this screen from the window's first frame: the
    // body is then made in the window's idle time rather than before that frame.
    Loader {
        objectName: "home.body"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        asynchronous: homeModel.introductionPending
        Component.onCompleted: setSource("HomeBody.qml", { home: homeModel })
    }
}
