#pragma once

#include <QUrl>
#include <memory>

// Opens links outside the program: the desktop's default handler, and a web-view window.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether the desktop can open the link at all.
    virtual bool canLaunch(const QUrl& url) const = 0;
    // Hands the link to the desktop's default handler; false when that failed.
    virtual bool launch(const QUrl& url) = 0;
    // Opens a new web-view window of the program showing the link; throws on failure.
    virtual void openWebView(const QUrl& url) = 0;
};

// The desktop: QDesktopServices for the default handler, the program's web-view windows
// (webViewWindows()) for web views.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;
    void openWebView(const QUrl& url) override;
};

// The launcher the program uses (the desktop's unless replaced).
UrlLauncher& urlLauncher();
// Replaces the launcher; nullptr restores the desktop's. For tests.
void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);
