import QtQuick
import Halvix

// Tools for development: the stored account's user id, the stage environment and a reset.
BaseScreen {
    id: screen

    objectName: "developer.screen"
    title: qsTrId("developer_mode")

    DeveloperModel { id: developer }

    Column {
        width: parent.width

        InfoRow {
            width: parent.width
            text: qsTrId("developer_mode_note")
        }
        Item { width: 1; height: 16 }
        AppCard {
            width: parent.width
            height: userId.height
            MenuEntry {
                id: userId
                objectName: "developer.userId"
                label: "UserId"
                trailingPart: AppTextButton {
                    objectName: "developer.userIdValue"
                    label: developer.userIdText
                    underline: false
                    whenPressed: () => {}
                }
            }
        }
        Item { width: 1; height: 16 }
        AppCard {
            width: parent.width
            height: stage.height
            MenuEntry {
                id: stage
                objectName: "developer.stage"
                label: "Stage Environment"
                trailingPart: SwitchButton {
                    objectName: "developer.stage.switch"
                    text: "Stage Environment"
                    value: developer.stage
                    whenChanged: (on) => developer.requestStage(on)
                }
            }
        }
        Item { width: 1; height: 16 }
        AppCard {
            width: parent.width
            height: reset.height
            MenuEntry {
                id: reset
                objectName: "developer.reset"
                label: "Reset App"
                whenPressed: () => developer.requestReset()
            }
        }
    }
}
