#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>
#include <stdexcept>

class QObject;

// Opening links: with the desktop's default handler, or in a web-view window. Only http and
// https links are opened; anything else is refused as a link the desktop cannot open.
namespace UrlUtils {

class UrlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens the link with the desktop's default handler; a link that cannot be opened is
// logged ("Could not launch <text>") and shown (showCannotOpen). Throws UrlError when the text
// is no valid link.
void openUrl(const QString& text);

// Opens the link with the desktop's default handler. Failures are logged ("Unable to launch
// url") and shown (showCannotOpen) when a `context` view is given. Never throws.
void tryLaunchExternalUrl(const QObject* context, const QString& link);

// Tells the user that `address` could not be opened, showing it so they can open it elsewhere.
// Every link, page or folder the program fails to open says so with this one message.
void showCannotOpen(const QString& address);

// Opens the link in a new web-view window; throws UrlError on failure.
void openWithSystemBrowser(const QString& text);

// The same, but failures are logged ("Failed to open webview") and shown (showCannotOpen)
// instead of thrown.
void openWebview(const QString& text);

// The link of a text when it is a valid http or https link.
std::optional<QUrl> webLink(const QString& text);

} // namespace UrlUtils
