/*
 * Opens links through one replaceable launcher held in a static pointer. urlLauncher() fills an
 * empty slot with the desktop launcher, which is how setting nullptr restores it.
 */
#include "core/utils/url_launcher.h"

#include "core/utils/web_view_window_service.h"

#include <QDesktopServices>
#include <stdexcept>

namespace {
std::shared_ptr<UrlLauncher>& current()
{
    static std::shared_ptr<UrlLauncher> launcher;
    return launcher;
}
} // namespace

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const
{
    // Looks only at the link's form, so "example.com" without a scheme is refused; no desktop
    // handler is searched for.
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }

void DesktopUrlLauncher::openWebView(const QUrl& url)
{
    // The window lives on its own; nothing here waits for what it shows.
    if (!webViewWindows().open(url))
        throw std::runtime_error(("Cannot open a web view on " + url.toDisplayString()).toStdString());
}

UrlLauncher& urlLauncher()
{
    if (!current())
        current() = std::make_shared<DesktopUrlLauncher>();
    // The reference holds only until setUrlLauncher replaces the object, so callers should not
    // keep it.
    return *current();
}

void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) { current() = std::move(launcher); }
