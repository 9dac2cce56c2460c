#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

// One open web-view window as the flows see it. It reports every address it moves to and
// its closing; the service owns it and deletes it after `closed`.
class WebViewWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void close() = 0;
    // Brings the window to the front (a flow shows one window, not one per press).
    virtual void raise() {}

signals:
    // The window moved to this address (a redirect included).
    void navigated(const QUrl& url);
    // The window could not be shown or was lost with the process that showed it; `closed`
    // follows. The service has told the user already.
    void failed(const QString& reason);
    void closed();
};

// Opens pages in web-view windows of the program. Flows reach web views only through this
// interface, so where the window runs (in this process or another) is the implementation's
// business.
class WebViewWindowService {
public:
    virtual ~WebViewWindowService() = default;
    // Opens `url` (http or https only) in a new window; nullptr when it cannot be opened.
    virtual WebViewWindow* open(const QUrl& url) = 0;
};

// The service the program uses: windows of the web-view process beside the program's
// executable, unless replaced.
WebViewWindowService& webViewWindows();
// Replaces the service; nullptr restores the default. For tests.
void setWebViewWindowService(std::shared_ptr<WebViewWindowService> service);
