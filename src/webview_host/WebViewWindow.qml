import QtQuick
import QtQuick.Window
import QtWebEngine

// A plain browser window for pages the program opens inside itself.
Window {
    id: window
    objectName: "webViewWindow"
    property url url
    // Shown until the page has a title of its own.
    property string initialTitle
    // The host of the page shown, always in the title: the user can check where they type.
    property string pageHost
    // Every address the view moves to, so that a flow can watch for its redirect.
    signal navigated(url address)
    width: 1024
    height: 768
    visible: true
    title: (window.pageHost.length > 0 ? window.pageHost + " \u2014 " : "")
           + (view.title.length > 0 && view.title !== window.pageHost ? view.title : window.initialTitle)

    WebEngineView {
        id: view
        objectName: "webView"
        anchors.fill: parent
        url: window.url
        // Pages may not open further windows or reach local files through this view.
        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        onUrlChanged: window.navigated(view.url)
        onRenderProcessTerminated: function(terminationStatus, exitCode) {
            if (terminationStatus !== WebEngineView.NormalTerminationStatus)
                stoppedNotice.visible = true
        }
    }

    // The notice's texts come translated from the program (see the web-view host).
    property string pageStoppedText: "This page stopped working."
    property string reloadText: "Reload"
    property string closeText: "Close"

    PageStoppedNotice {
        id: stoppedNotice
        objectName: "pageStoppedNotice"
        anchors.fill: parent
        message: window.pageStoppedText
        reloadText: window.reloadText
        closeText: window.closeText
        onReloadRequested: {
            stoppedNotice.visible = false
            view.reload()
        }
        onCloseRequested: window.close()
    }
}
