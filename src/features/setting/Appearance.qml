import QtQuick
import Halvix

// The theme: follow the desktop, light or dark. The choice shows at once; the page stays.
BaseScreen {
    id: screen

    objectName: "appearance.screen"
    title: qsTrId("appearance")

    AppCard {
        width: parent.width
        height: rows.height
        Column {
            id: rows
            width: parent.width
            Repeater {
                model: [
                    { value: "system", icon: "assets/images/automatic.svg" },
                    { value: "light", icon: "assets/images/light_mode.svg" },
                    { value: "dark", icon: "assets/images/dark_mode.svg" }
                ]
                Column {
                    id: themeRow
                    required property var modelData
                    required property int index
                    readonly property string stored: AppSettingNotifier.themeMode.length > 0 ? AppSettingNotifier.themeMode : "system"
                    width: parent ? parent.width : 0
                    DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16; visible: themeRow.index > 0 }
                    MenuEntry {
                        objectName: "appearance." + themeRow.modelData.value
                        minHeight: 56
                        label: qsTrId(themeRow.modelData.value)
                        leadingIcon: themeRow.modelData.icon
                        Accessible.role: Accessible.RadioButton
                        Accessible.checked: themeRow.stored === themeRow.modelData.value
                        trailingPart: AppRadioButton {
                            value: themeRow.modelData.value
                            groupValue: themeRow.stored
                            label: qsTrId(themeRow.modelData.value)
                            whenChanged: (mode) => AppSettingNotifier.setThemeMode(mode)
                        }
                        whenPressed: () => AppSettingNotifier.setThemeMode(themeRow.modelData.value)
                    }
                }
            }
        }
    }
}
