import QtQuick
import Halvix

// A password field with the lock icon and an eye button that shows or hides the text.
AppTextField {
    id: root
    property bool hidden: true
    property var whenToggled: null

    width: parent ? parent.width : 358
    prefixIcon: "assets/images/lock.svg"
    obscureText: root.hidden
    autocorrect: false
    enableSuggestions: false
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase
    suffixIcon: Component {
        AppIconButton {
            // Made by the field's suffix loader, two levels below the field.
            readonly property PasswordField field: parent && parent.parent ? parent.parent.parent as PasswordField : null
            readonly property bool hidden: field ? field.hidden : true
            objectName: "passwordEye"
            implicitWidth: 24
            implicitHeight: 24
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            iconPath: hidden ? "assets/images/eye_hide.svg" : "assets/images/eye.svg"
            accessibleName: hidden ? qsTrId("show_password") : qsTrId("hide_password")
            whenPressed: () => {
                if (!field)
                    return
                if (typeof field.whenToggled === "function")
                    field.whenToggled()
                else
                    field.hidden = !field.hidden
            }
        }
    }
}
