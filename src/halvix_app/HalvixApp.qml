import QtQuick

// The root view.
Rectangle {
    objectName: "halvixApp"

}
