import QtQuick
import Halvix

// One entry of the features slide: an illustration at the left, a title and a description.
Item {
    id: root

    property string imagePath
    property string title
    property string description

    implicitHeight: Math.max(image.y + image.height, texts.implicitHeight)

    // Anchored rather than placed, so that a right-to-left layout mirrors the entry.
    AppImage {
        id: image
        objectName: "onboarding.feature.image"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: 5
        path: root.imagePath
        useThemeColor: false
        width: 48
        height: 36
    }
    Column {
        id: texts
        objectName: "onboarding.feature.texts"
        anchors.left: image.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        AppText { width: parent.width; text: root.title; font: Theme.text.titleMedium; color: Theme.colors.textPrimary }
        AppText { width: parent.width; text: root.description; font: Theme.text.bodyMedium; color: Theme.colors.textSecondary }
    }
}
