import QtQuick
import QtQuick.Templates as T
import Halvix

// Shows the router's stack: pages in a stack view, and each dialog or sheet above the page
// that was on top when it opened. The router decides; this only mirrors its signals.
Item {
    id: root
    objectName: "routeStack"

    // Entry id -> the dialog or sheet object shown for it.
    property var overlays: ({})
    // Set once the first page has been built (or has failed to build): start-up shows the
    // window only then, so it never appears empty.
    property bool firstPageBuilt: false
    // Set once the window has prepared its first frame. A page pushed before it (the
    // introduction a first start opens over home) appears at once: there is nothing on
    // screen to slide over yet.
    property bool frameShown: false
    // Whether the stack is still moving to its top page: start-up reads it (and topEntryId())
    // to tell when the page that stays is on screen.
    readonly property bool settled: !stack.busy
    readonly property var topPage: stack.currentItem

    Connections {
        // Emitted on this thread, unlike the signals of the frame itself.
        target: root.Window.window
        enabled: !root.frameShown
        function onAfterAnimating() { root.frameShown = true }
    }

    Component {
        id: pageHost
        Item {
            id: host
            property var entry
            readonly property int entryId: entry.id
            readonly property string routeName: entry.routeName
            readonly property string presentation: entry.presentation

            Loader {
                id: page
                anchors.fill: parent
                Component.onCompleted: setSource(host.entry.url, host.entry.properties)
            }
            Item {
                id: overlayLayer
                anchors.fill: parent
            }

            function openOverlay(e) {
                const component = Qt.createComponent(e.url)
                if (component.status !== Component.Ready) {
                    console.warn("Cannot show", e.url, component.errorString())
                    return null
                }
                return component.createObject(overlayLayer, Object.assign({ entryId: e.id }, e.properties))
            }
        }
    }

    T.StackView {
        id: stack
        objectName: "routeStackView"
        anchors.fill: parent

        // The presentation of the page coming or going; set before each push and pop.
        property string presentation: "page"
        readonly property bool slide: presentation === "slideLeftToRight"
        readonly property bool fullScreen: presentation === "fullScreenDialog"

        pushEnter: Transition {
            NumberAnimation {
                property: "x"
                from: stack.slide ? -stack.width : (stack.fullScreen ? 0 : stack.width / 4)
                to: 0
                duration: stack.slide ? 320 : (stack.fullScreen ? 0 : 200)
                easing.type: Easing.InOutCubic
            }
            NumberAnimation {
                property: "y"
                from: stack.fullScreen ? stack.height : 0
                to: 0
                duration: stack.fullScreen ? 250 : 0
                easing.type: Easing.OutCubic
            }
            NumberAnimation { property: "opacity"; from: stack.slide || stack.fullScreen ? 1 : 0; to: 1; duration: 200 }
        }
        pushExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 1; duration: stack.slide ? 320 : 200 }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 1; duration: stack.slide ? 320 : 200 }
        }
        popExit: Transition {
            NumberAnimation {
                property: "x"
                from: 0
                to: stack.slide ? -stack.width : (stack.fullScreen ? 0 : stack.width / 4)
                duration: stack.slide ? 320 : (stack.fullScreen ? 0 : 200)
                easing.type: Easing.InOutCubic
            }
            NumberAnimation {
                property: "y"
                from: 0
                to: stack.fullScreen ? stack.height : 0
                duration: stack.fullScreen ? 250 : 0
                easing.type: Easing.InCubic
            }
            NumberAnimation { property: "opacity"; from: 1; to: stack.slide || stack.fullScreen ? 1 : 0; duration: 200 }
        }
        replaceEnter: Transition {}
        replaceExit: Transition {}
    }

    function topEntryId() {
        const top = root.topPage
        return top ? top.entryId : -1
    }

    function closeOverlay(id) {
        const item = overlays[id]
        if (item)
            item.destroy()
        delete overlays[id]
    }

    function add(entry, animated) {
        if (entry.kind === "page") {
            stack.presentation = entry.presentation
            const slide = animated && root.frameShown
            stack.push(pageHost, { entry: entry }, slide ? T.StackView.PushTransition : T.StackView.Immediate)
            // The page is built (or has failed to build) by now: pages load synchronously.
            root.firstPageBuilt = true
        } else if (stack.currentItem) {
            overlays[entry.id] = stack.currentItem.openOverlay(entry)
        }
    }

    function rebuild() {
        for (const id in overlays)
            closeOverlay(id)
        stack.clear(T.StackView.Immediate)
        for (const entry of AppRouter.snapshot())
            add(entry, false)
    }

    Connections {
        target: AppRouter
        function onEntryAdded(entry) { root.add(entry, true) }
        function onEntryRemoved(entry) {
            if (entry.kind !== "page") {
                root.closeOverlay(entry.id)
                return
            }
            // The router closes a page only when it is the top page.
            if (stack.currentItem && stack.currentItem.entryId === entry.id) {
                stack.presentation = entry.presentation
                stack.pop(stack.depth > 1 ? T.StackView.PopTransition : T.StackView.Immediate)
            } else {
                root.rebuild()
            }
        }
        function onStackReset() { root.rebuild() }
    }

    // Escape closes whatever is on top: the top dialog or sheet, else the top page. The first
    // page stays (the router refuses to pop it). The busy overlay swallows the key while shown.
    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        onActivated: AppRouter.pop()
    }

    Component.onCompleted: rebuild()
}
