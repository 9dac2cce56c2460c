/*
 * Routes each link by the start of its path: issue reports and invitations become pages pushed on
 * the router, sign-in tokens go to the waiting callback, and other paths are ignored.
 * initDeepLinks connects the source's later links and schedules one read of the start link; both
 * end in handleDeepLinkUri. m_active is checked on both ways in, so a link handled while it is
 * false goes nowhere. navigateToDeepLink stands apart: it only computes a starting stack and
 * pushes nothing.
 */
#include "core/deeplink/deep_link_handler.h"

#include "core/common/service_locator.h"
#include "core/deeplink/deep_link_callback_manager.h"
#include "core/deeplink/deep_link_source.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"

#include <QDateTime>
#include <QQuickWindow>
#include <QTimer>

namespace {
QString localTimeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
} // namespace

DeepLinkHandler::DeepLinkHandler(QObject* parent) : QObject(parent) {}

void DeepLinkHandler::initDeepLinks(QQuickWindow* window)
{
    connect(&DeepLinkSource::instance(), &DeepLinkSource::linkReceived, this, &DeepLinkHandler::handleDeepLinkUri);
    // frameSwapped fires again with later frames, so the connection is single-shot. Without a
    // window, a zero timer puts the call off until the event loop runs.
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &DeepLinkHandler::handleInitialLink,
                Qt::SingleShotConnection);
    else
        QTimer::singleShot(0, this, &DeepLinkHandler::handleInitialLink);
}

void DeepLinkHandler::handleInitialLink()
{
    if (!m_active)
        return;
    const Result<std::optional<QString>> link = DeepLinkSource::instance().takeInitialLink();
    if (!link) {
        appLogger().error(QStringLiteral("Error getting initial deep link: ") + link.error().error);
        return;
    }
    // An empty optional inside a successful result means there is no start link to handle, which
    // is not an error.
    if (m_active && *link)
        handleDeepLinkUri(**link);
}

void DeepLinkHandler::handleDeepLinkUri(const QString& link)
{
    if (!m_active)
        return;
    appLogger().debug(QStringLiteral("DeepLink received: ") + withoutQuery(link));
    const QUrl url(link);
    const QString path = url.path();

    if (path.startsWith(QLatin1String("/report-issue"))) {
        const QStringList parts = link.split(QLatin1Char('#'));
        const Parameters params = queryParameters(url);
        const OptionalText type = params.contains(QStringLiteral("type")) ? OptionalText(params.value("type")) : std::nullopt;
        if (parts.size() < 2)
            push(params.isEmpty() ? routes::ReportIssue() : routes::ReportIssue(std::nullopt, type));
        else
            push(routes::ReportIssue(QLatin1Char('#') + parts.at(1), type));
    } else if (path.startsWith(QLatin1String("/auth"))) {
        // The token has to be the first parameter: `token=x&a=1` goes on to the callback, while
        // `a=1&token=x` is dropped here.
        if (!url.query(QUrl::FullyEncoded).startsWith(QLatin1String("token=")))
            return;
        try {
            sl().get<DeepLinkCallbackManager>()->handleDeepLink(queryParameters(url));
        } catch (const std::exception& e) {
            appLogger().error(QStringLiteral("Error handling deep link"), QString::fromUtf8(e.what()));
        }
    } else if (path.startsWith(QLatin1String("/private-server"))) {
        handlePrivateServer(url, link);
    }
}

void DeepLinkHandler::handlePrivateServer(const QUrl& url, const QString& linkText)
{
    Parameters data = queryParameters(url);
    // Inserted after the query is read, so an `accessKey` parameter in the link itself is
    // overwritten by the key built here.
    data.insert(QStringLiteral("accessKey"), buildPrivateServerAccessKey(url, linkText));

    const std::optional<QString> exp = data.contains(QStringLiteral("exp")) ? std::optional(data.value("exp")) : std::nullopt;
    const std::optional<qint64> expiry = expiryMsecsSinceEpoch(exp);
    // A missing `exp` counts as invalid, just like an unreadable one: an invitation without an
    // expiry opens no page.
    if (!expiry) {
        emit snackBarRequested(i18n(QStringLiteral("invalid_deep_link")));
        return;
    }
    if (*expiry < QDateTime::currentMSecsSinceEpoch()) {
        appLogger().debug(QStringLiteral("DeepLink expired: ") + localTimeText(*expiry));
        emit snackBarRequested(i18n(QStringLiteral("deep_link_expired")));
        return;
    }
    push(routes::JoinPrivateServer(data));
}

void DeepLinkHandler::push(const PageRoute& route)
{
    // A link whose page is on top already, with the same record, leaves that page as it is:
    // the same link handed over again and again (repeated clicks, later starts) must not
    // stack copies that each cost memory and a Back.
    try {
        const auto& entries = sl().get<AppRouter>()->entries();
        // Only the top entry is compared, so the same page further down the stack does not stop a
        // push.
        if (!entries.empty() && entries.back().kind == StackEntryKind::page && entries.back().route == route) {
            appLogger().debug(QStringLiteral("DeepLink page already shown: ") + route.name());
            return;
        }
    } catch (const std::exception&) {
        // No router: safePush logs it.
    }
    // Nobody waits for the page here; a failure is logged by safePush.
    safePush(route);
}

QList<PageRoute> DeepLinkHandler::navigateToDeepLink(const QString& platformRoute)
{
    appLogger().debug(QStringLiteral("DeepLink configuration: ") + withoutQuery(platformRoute));
    const QUrl url(platformRoute);
    if (url.path().toLower().startsWith(QLatin1String("/report-issue"))) {
        appLogger().debug(QStringLiteral("DeepLink uri: ") + withoutQuery(platformRoute));
        const QStringList parts = platformRoute.split(QLatin1Char('#'));
        if (parts.size() < 2)
            return {routes::Home(), routes::ReportIssue()};
        return {routes::Home(), routes::ReportIssue(QLatin1Char('#') + parts.at(1))};
    }
    // Any other path, invitations and sign-in links included, starts on Home alone.
    return {routes::Home()};
}
