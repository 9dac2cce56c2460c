import QtQuick
import Halvix

// The button for one outside identity provider ("google" or "apple"). Its token arrives
// through `oauthResult`, as a map holding it under "token".
SecondaryButton {
    id: root

    property string method: "google"
    signal oauthResult(var result)

    objectName: "oauthLogin." + root.method
    label: (root.method === "apple" ? qsTrId("continue_with_apple") : qsTrId("continue_with_google"))
    iconPath: root.method === "apple" ? "assets/images/apple.svg" : "assets/images/google.svg"
    iconUseThemeColor: root.method === "apple"
    iconColor: root.method === "apple" ? Theme.colors.textPrimary : "transparent"
    whenPressed: () => login.handleSignIn()

    OAuthLoginModel {
        id: login
        method: root.method
        onResult: (result) => root.oauthResult(result)
    }
}
