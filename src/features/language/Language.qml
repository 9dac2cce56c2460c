import QtQuick
import Halvix

// The 19 languages by their own names. A choice is stored at once and every open page is
// drawn again in it; the page then closes.
BaseScreen {
    id: screen

    objectName: "language.screen"
    title: qsTrId("language")
    padded: false

    // The languages' own names drew faces of many scripts the home screen does not need.
    Component.onDestruction: PageMemory.pageClosed()

    LanguageModel {
        id: languages
        onCloseRequested: {
            if (AppRouter.depth > 1 && AppRouter.topRouteName === "Language")
                AppRouter.pop()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: card.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        AppCard {
            id: card
            width: flick.width
            height: rows.height
            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: languages
                    Column {
                        id: languageRow
                        required property string code
                        required property string name
                        required property bool selected
                        width: parent ? parent.width : 0
                        MenuEntry {
                            objectName: "language." + languageRow.code
                            minHeight: 56
                            label: languageRow.name
                            Accessible.role: Accessible.RadioButton
                            Accessible.checked: languageRow.selected
                            trailingPart: AppRadioButton {
                                value: true
                                groupValue: languageRow.selected
                                label: languageRow.name
                                whenChanged: () => languages.choose(languageRow.code)
                            }
                            whenPressed: () => languages.choose(languageRow.code)
                        }
                        DividerSpace { width: parent.width; leftPadding: 16; rightPadding: 16 }
                    }
                }
            }
        }
    }
}
