import QtQuick
import QtQuick.Templates as T
import Halvix

// A flat bar with a back arrow, a title or a search field, and a search/close icon. It keeps
// whether it is searching and the field's text while it is shown. Every change of the text
// is reported through `searchTextEdited`, and closing the search reports "".
Rectangle {
    id: root

    property string title
    property string hintText
    property bool searching: false
    readonly property string searchText: field.text

    signal searchTextEdited(string text)

    function openSearch() {
        searching = true
        field.forceActiveFocus()
    }
    function closeSearch() {
        searching = false
        field.text = ""
        searchTextEdited("")
    }

    objectName: "appSearchBar"
    implicitWidth: 390
    implicitHeight: 56
    color: Theme.scheme.appBarBackground

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8

        T.Button {
            id: back
            objectName: "searchBack"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32
            implicitHeight: 32
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTrId("back")
            focusPolicy: Qt.StrongFocus
            activeFocusOnTab: true
            Keys.onReturnPressed: back.clicked()
            Keys.onEnterPressed: back.clicked()
            Accessible.onPressAction: back.clicked()
            onClicked: KitNavigation.pop()
            contentItem: AppImage {
                path: "assets/images/arrow_back.svg"
                // Points the way back: to the right in a right-to-left layout.
                mirrorInRightToLeft: true
                width: 20
                height: 20
            }
            background: Rectangle {
                radius: 16
                color: back.hovered || back.pressed ? Theme.scheme.hover : "transparent"
            }
            FocusRing { shown: back.visualFocus; controlRadius: 16 }
        }
        Item {
            width: parent.width - back.width - action.width - 2 * parent.spacing
            height: parent.height

            AppText {
                objectName: "searchTitle"
                visible: !root.searching
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: root.title
                font.family: Theme.text.headingSmall.family
                font.pixelSize: 24
                font.weight: Font.DemiBold
                color: Theme.colors.textPrimary
                // A long title takes a second line, smaller when it must, rather than losing its end.
                height: root.height - 4
                wrapMode: Text.Wrap
                fontSizeMode: Text.Fit
                minimumPixelSize: 13
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            T.TextField {
                id: field
                objectName: "searchField"
                visible: root.searching
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 8
                implicitHeight: contentHeight + topPadding + bottomPadding
                font.family: Theme.text.bodyLarge.family
                font.pixelSize: 16
                font.weight: Font.Normal
                color: Theme.colors.textPrimary
                placeholderText: root.hintText
                placeholderTextColor: Theme.colors.textSecondary
                selectionColor: Theme.scheme.textSelection
                selectByMouse: true
                background: null
                AppText {
                    objectName: "searchHint"
                    anchors.fill: parent
                    leftPadding: field.leftPadding
                    verticalAlignment: Text.AlignVCenter
                    visible: field.text.length === 0 && !field.preeditText
                    text: field.placeholderText
                    font: field.font
                    color: field.placeholderTextColor
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
                Accessible.name: root.hintText
                onTextChanged: if (root.searching) root.searchTextEdited(text)
                // Escape in the field clears and closes the search before it means "back".
                Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape && root.searching
                Keys.onEscapePressed: {
                    root.closeSearch()
                    action.forceActiveFocus(Qt.OtherFocusReason)
                }
            }
        }
        AppIconButton {
            id: action
            objectName: root.searching ? "searchClose" : "searchOpen"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            rightPadding: 4
            iconPath: root.searching ? "assets/images/close.svg" : "assets/images/search.svg"
            accessibleName: root.searching ? qsTrId("close") : root.hintText
            whenPressed: function() { if (root.searching) root.closeSearch(); else root.openSearch() }
        }
    }
}
