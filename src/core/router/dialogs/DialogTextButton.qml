import QtQuick

// An underlined text button; the kit's text button takes its place once the kit is in.
Text {
    id: button
    signal clicked()

    textFormat: Text.PlainText
    font.underline: true
    padding: 8

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
