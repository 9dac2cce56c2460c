import QtQuick
import Halvix

// The field where websites are typed, one or several separated by commas, and its add button.
Column {
    id: input

    property WebsitesSplitTunnelingModel model: null

    function submit() {
        if (input.model)
            field.text = input.model.submit(field.text)
    }
    function focusField() { field.forceActiveFocus() }

    objectName: "websiteDomainInput"
    spacing: 8

    AppText {
        x: 16
        width: input.width - 32
        text: qsTrId("enter_url_or_ip")
        font: Qt.font({ family: Theme.text.bodySmall.family, pixelSize: 14, weight: Font.Medium })
        color: Theme.colors.textPrimary
    }
    Row {
        x: 16
        width: input.width - 32
        spacing: 8
        AppTextField {
            id: field
            objectName: "websiteDomainInput.field"
            width: parent.width - addButton.width - parent.spacing
            prefixIcon: "assets/images/web.svg"
            accessibleName: qsTrId("enter_url_or_ip")
            autovalidateMode: "always"
            whenSubmitted: () => input.submit()
        }
        AppTextButton {
            id: addButton
            objectName: "websiteDomainInput.add"
            anchors.verticalCenter: field.verticalCenter
            label: qsTrId("add")
            underline: false
            color: Theme.colors.textPrimary
            whenPressed: () => input.submit()
        }
    }
    AppText {
        x: 16
        width: input.width - 32
        topPadding: 0
        bottomPadding: 8
        text: qsTrId("use_commas")
        font: Qt.font({ family: Theme.text.bodyMedium.family, pixelSize: 12, weight: Font.Medium })
        lineHeight: 1.6
        color: Theme.colors.textTertiary
    }
}
