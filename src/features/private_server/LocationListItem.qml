import QtQuick
import Halvix

// One region of the picker: flag, name and a radio button; the whole row chooses it.
Column {
    id: root

    property string label
    property string selectedLabel
    property var whenChosen: null

    function choose() {
        if (typeof root.whenChosen === "function")
            root.whenChosen.call(null, root.label)
    }

    Item {
        width: root.width
        height: 56
        activeFocusOnTab: true
        Accessible.role: Accessible.RadioButton
        Accessible.name: RegionLabel.locationName(root.label)
        Accessible.checked: root.label === root.selectedLabel
        Accessible.onPressAction: root.choose()
        Keys.onSpacePressed: root.choose()
        Keys.onReturnPressed: root.choose()

        MouseArea {
            anchors.fill: parent
            onClicked: root.choose()
        }
        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Flag {
                anchors.verticalCenter: parent.verticalCenter
                countryCode: RegionLabel.countryCode(root.label).toUpperCase()
                width: 30
                height: 20
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: RegionLabel.locationName(root.label)
                font: Theme.text.bodyLarge
            }
        }
        AppRadioButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            value: root.label
            label: RegionLabel.locationName(root.label)
            groupValue: root.selectedLabel
            whenChanged: () => root.choose()
        }
    }
    DividerSpace { width: root.width }
}
