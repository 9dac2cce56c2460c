import QtQuick

// The program's one window. Its content, the root view, is loaded once start-up is done.
Window {
    id: window
    visible: false

    Loader {
        objectName: "rootLoader"
        anchors.fill: parent
    }
}
