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
    // Entry id -> the item that had the keyboard focus when the dialog or sheet opened; it
    // gets the focus back when the entry closes.
    property var openers: ({})
    // Ids of the shown dialogs and sheets, newest last: the last one holds the keyboard.
    property var overlayOrder: []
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

    // The page of one router entry, with the dialogs and sheets opened above it. A focus
    // scope, so that the page keeps the control it had focused while a page above it is shown,
    // and gets it back when it is on top again.
    component PageHost: FocusScope {
        id: host
        property var entry: null
        readonly property int entryId: entry ? entry.id : -1
        readonly property string routeName: entry ? entry.routeName : ""
        readonly property string presentation: entry ? entry.presentation : ""

        Loader {
            id: page
            anchors.fill: parent
            focus: true
            Component.onCompleted: {
                if (host.entry)
                    setSource(host.entry.url, host.entry.properties)
            }
            // Back requests reach the page's own handleBack(), when it has one.
            onLoaded: AppRouter.attachView(host.entryId, item)
        }
        FocusScope {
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

    Component {
        id: pageHost
        PageHost {}
    }

    // The router opens with its first page: made with the stack, as part of the view, rather
    // than pushed from script once the view is complete.
    PageHost {
        id: firstHost
        entry: {
            const entries = AppRouter.snapshot()
            return entries.length > 0 && entries[0].kind === "page" ? entries[0] : null
        }
    }

    T.StackView {
        id: stack
        objectName: "routeStackView"
        anchors.fill: parent
        initialItem: firstHost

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
        const opener = openers[id]
        delete overlays[id]
        delete openers[id]
        overlayOrder = overlayOrder.filter((other) => other !== id)
        if (item) {
            // Hidden first, so it is out of the focus chain before the focus moves on.
            item.visible = false
            item.destroy()
        }
        if (opener && opener.visible && opener.enabled)
            opener.forceActiveFocus(Qt.PopupFocusReason)
        else if (stack.currentItem)
            stack.currentItem.forceActiveFocus(Qt.OtherFocusReason)
    }

    function contains(outer, item) {
        for (let i = item; i; i = i.parent)
            if (i === outer)
                return true
        return false
    }

    // The top dialog or sheet, when one is shown above the current page.
    function topOverlay() {
        for (let i = overlayOrder.length - 1; i >= 0; --i) {
            const item = overlays[overlayOrder[i]]
            if (item && item.visible)
                return item
        }
        return null
    }

    // The controls of `overlay` that Tab reaches, in reading order: top to bottom, then along
    // the line (a dialog's buttons are laid out from the end, so the item order would not do).
    function focusables(overlay) {
        // A freshly made dialog may not have placed its buttons yet.
        polishAll(overlay)
        const list = []
        const first = overlay.nextItemInFocusChain(true)
        let item = first
        // The chain runs round the whole window; one round is enough.
        for (let guard = 0; item && guard < 2000; ++guard) {
            if (contains(overlay, item) && item.activeFocusOnTab && item.visible && item.enabled)
                list.push(item)
            item = item.nextItemInFocusChain(true)
            if (item === first)
                break
        }
        const rtl = Qt.application.layoutDirection === Qt.RightToLeft
        const placed = list.map((control) => ({ control: control, at: control.mapToItem(null, 0, 0) }))
        placed.sort((a, b) => Math.abs(a.at.y - b.at.y) > 4 ? a.at.y - b.at.y : (rtl ? b.at.x - a.at.x : a.at.x - b.at.x))
        return placed.map((p) => p.control)
    }

    function polishAll(item) {
        // Rows, columns and flows place their children here.
        if (typeof item.forceLayout === "function")
            item.forceLayout()
        for (let i = 0; i < item.children.length; ++i)
            polishAll(item.children[i])
    }

    // Moves the keyboard focus to the next (or previous) control inside `overlay`, wrapping
    // round, so Tab never reaches the page underneath. Without an overlay: the next control.
    function stepFocus(overlay, forward, reason) {
        if (reason === undefined)
            reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason
        const current = root.Window.activeFocusItem
        if (!overlay) {
            const next = current ? current.nextItemInFocusChain(forward) : null
            if (next)
                next.forceActiveFocus(reason)
            return
        }
        const list = focusables(overlay)
        if (list.length === 0)
            return
        const at = list.indexOf(current)
        const next = at < 0 ? (forward ? 0 : list.length - 1) : (at + (forward ? 1 : list.length - 1)) % list.length
        list[next].forceActiveFocus(reason)
    }

    // A new dialog or sheet takes the keyboard: a field of it that asked for the focus keeps
    // it, otherwise its first control gets it.
    function focusOverlay(overlay, opener) {
        // Marked as keyboard focus when the keyboard opened it.
        const reason = opener && opener.visualFocus ? Qt.TabFocusReason : Qt.PopupFocusReason
        if (!contains(overlay, root.Window.activeFocusItem))
            stepFocus(overlay, true, reason)
        if (!contains(overlay, root.Window.activeFocusItem))
            overlay.forceActiveFocus(Qt.PopupFocusReason)
    }

    function add(entry, animated) {
        if (entry.kind === "page") {
            stack.presentation = entry.presentation
            const slide = animated && root.frameShown
            const host = stack.push(pageHost, { entry: entry }, slide ? T.StackView.PushTransition : T.StackView.Immediate)
            // The new page takes the keyboard (its autofocus field, if it has one).
            if (host)
                host.forceActiveFocus()
            // The page is built (or has failed to build) by now: pages load synchronously.
            root.firstPageBuilt = true
        } else if (stack.currentItem) {
            const opener = root.Window.activeFocusItem
            const overlay = stack.currentItem.openOverlay(entry)
            overlays[entry.id] = overlay
            if (overlay) {
                openers[entry.id] = opener
                overlayOrder = overlayOrder.concat([entry.id])
                focusOverlay(overlay, opener)
            }
        }
    }

    // Shows the router's entries afresh. At start the stack already shows the first page,
    // which is kept when it is still the router's first entry.
    function rebuild(keepFirstPage) {
        for (const id in overlays)
            closeOverlay(id)
        const entries = AppRouter.snapshot()
        const kept = keepFirstPage && stack.depth === 1 && entries.length > 0
                     && stack.currentItem.entryId === entries[0].id ? 1 : 0
        if (kept === 0) {
            stack.clear(T.StackView.Immediate)
            // Made by the view rather than the stack, so the stack leaves it to the view.
            if (firstHost)
                firstHost.destroy()
        }
        for (let i = kept; i < entries.length; ++i)
            add(entries[i], false)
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
                // The page below gets back the control it had focused.
                if (stack.currentItem)
                    stack.currentItem.forceActiveFocus(Qt.OtherFocusReason)
            } else {
                root.rebuild(false)
            }
        }
        function onStackReset() { root.rebuild(false) }
    }

    // Escape is the user's way back, the same request the back buttons make: the router
    // lets a guarding page decide and leaves a dialog that cannot be dismissed alone. The
    // busy overlay swallows the key while shown.
    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        onActivated: AppRouter.requestBack()
    }

    // While a dialog or sheet is shown, Tab and Shift+Tab go round its own controls.
    Shortcut {
        sequences: ["Tab"]
        context: Qt.WindowShortcut
        enabled: root.overlayOrder.length > 0
        onActivated: root.stepFocus(root.topOverlay(), true)
    }
    Shortcut {
        sequences: ["Shift+Tab"]
        context: Qt.WindowShortcut
        enabled: root.overlayOrder.length > 0
        onActivated: root.stepFocus(root.topOverlay(), false)
    }

    Component.onCompleted: {
        rebuild(true)
        // The first page takes the keyboard. (No reason named: the default one is meant, and
        // looking a name up in Qt's enumerations builds their whole table first.)
        if (stack.currentItem)
            stack.currentItem.forceActiveFocus()
        root.firstPageBuilt = true
    }
}
