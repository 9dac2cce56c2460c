/*
 * Opens web links through the current launcher and reports failures. Links are parsed strictly and
 * must pass isWeb before the launcher gets them. The functions differ in how they fail:
 * openWithSystemBrowser throws, while openWebview wraps it and turns the exception into a log
 * entry and a message for the user.
 */
#include "core/utils/url_utils.h"

#include "core/common/stack_trace.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "core/utils/url_launcher.h"


namespace UrlUtils {

namespace {
QUrl parse(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw UrlError(("Invalid link " + text + ": " + url.errorString()).toStdString());
    return url;
}

bool isWeb(const QUrl& url)
{
    return (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty();
}
} // namespace

std::optional<QUrl> webLink(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && isWeb(url))
        return url;
    return std::nullopt;
}

void openUrl(const QString& text)
{
    // A malformed link throws UrlError to the caller from here. A well-formed link that is not a
    // web link or does not launch ends in the log entry and message below.
    const QUrl url = parse(text);
    if (isWeb(url) && urlLauncher().canLaunch(url) && urlLauncher().launch(url))
        return;
    appLogger().error(QStringLiteral("Could not launch ") + text);
    showCannotOpen(text);
}

void showCannotOpen(const QString& address)
{
    SnackBarExtensions::showSnackBarError(
        Localization::fill(Localization::i18n(QStringLiteral("could_not_open_link")), {address}));
}

// The context is only tested for null: without one the failure is logged but no message appears.
void tryLaunchExternalUrl(const QObject* context, const QString& link)
{
    try {
        const QUrl url(link, QUrl::StrictMode);
        // Throwing inside the try block sends refusals and failed launches to the one handler
        // below, so the caller sees no UrlError.
        if (!url.isValid() || !isWeb(url) || !urlLauncher().canLaunch(url))
            throw UrlError(("Cannot open " + link).toStdString());
        if (!urlLauncher().launch(url))
            throw UrlError(("Failed to open " + link).toStdString());
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Unable to launch url"), QString::fromUtf8(e.what()), currentStackTrace());
        if (context)
            showCannotOpen(link);
    }
}

void openWithSystemBrowser(const QString& text)
{
    const QUrl url = parse(text);
    if (!isWeb(url))
        throw UrlError(("Cannot open " + text).toStdString());
    // The link goes to a web-view window, not to the desktop's default handler.
    urlLauncher().openWebView(url);
}

void openWebview(const QString& text)
{
    try {
        openWithSystemBrowser(text);
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Failed to open webview"), QString::fromUtf8(e.what()), currentStackTrace());
        showCannotOpen(text);
    }
}

} // namespace UrlUtils
