import QtQuick
import Halvix

// Provider cards one per page, swiped sideways or moved with the arrows.
Item {
    id: root

    // {title, imagePath, buttonText, features} per card.
    property var cards: []
    property int currentIndex: 0
    signal pageChanged(int index)
    signal cardPressed(int index)

    function moveTo(index: int) {
        if (index < 0 || index > root.cards.length - 1)
            return
        root.currentIndex = index
        anim.from = view.contentX
        anim.to = index * view.width
        anim.restart()
        root.pageChanged(index)
    }

    implicitHeight: root.cards.length === 0 ? 0 : 340
    visible: root.cards.length > 0

    ListView {
        id: view
        objectName: "providerCarousel.view"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: root.cards
        onCurrentIndexChanged: {
            if (view.currentIndex !== root.currentIndex) {
                root.currentIndex = view.currentIndex
                root.pageChanged(view.currentIndex)
            }
        }
        delegate: Item {
            id: page
            required property var modelData
            required property int index
            width: ListView.view ? ListView.view.width : 0
            height: ListView.view ? ListView.view.height : 0
            ProviderCard {
                width: page.width * 0.98
                anchors.horizontalCenter: parent.horizontalCenter
                title: page.modelData.title
                imagePath: page.modelData.imagePath
                buttonText: page.modelData.buttonText
                features: page.modelData.features
                whenPressed: () => root.cardPressed(page.index)
            }
        }
        NumberAnimation on contentX {
            id: anim
            running: false
            duration: 260
            easing.type: Easing.InOutQuad
        }
    }

    AppIconButton {
        objectName: "providerCarousel.previous"
        visible: root.currentIndex !== 0
        anchors.left: parent.left
        anchors.top: parent.top
        iconPath: "assets/images/arrow_back.svg"
        accessibleName: qsTrId("back")
        whenPressed: () => root.moveTo(root.currentIndex - 1)
    }
    AppIconButton {
        objectName: "providerCarousel.next"
        visible: root.currentIndex !== root.cards.length - 1
        anchors.right: parent.right
        anchors.top: parent.top
        iconPath: "assets/images/arrow_forward.svg"
        accessibleName: qsTrId("next")
        whenPressed: () => root.moveTo(root.currentIndex + 1)
    }
}
