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
#include <charconv>

namespace {
// The widest span of time a point in time may lie from 1970, in seconds (100 million days).
constexpr qint64 kMaxEpochSeconds = 8'640'000'000'000;

QString decodeQueryComponent(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString localTimeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
} // namespace

DeepLinkHandler::DeepLinkHandler(QObject* parent) : QObject(parent) {}

void DeepLinkHandler::initDeepLinks(QQuickWindow* window)
{
    connect(&DeepLinkSource::instance(), &DeepLinkSource::linkReceived, this, &DeepLinkHandler::handleDeepLinkUri);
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
    data.insert(QStringLiteral("accessKey"), buildPrivateServerAccessKey(url, linkText));

    const std::optional<QString> exp = data.contains(QStringLiteral("exp")) ? std::optional(data.value("exp")) : std::nullopt;
    const std::optional<qint64> expiry = expiryMsecsSinceEpoch(exp);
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
    return {routes::Home()};
}

QString DeepLinkHandler::buildPrivateServerAccessKey(const QUrl& link, const QString& linkText)
{
    if (!DeepLinkSource::isProductWebLink(link))
        return linkText;
    QString key = QStringLiteral("halvix//") + link.path(QUrl::FullyEncoded).mid(1);
    if (link.hasQuery())
        key += QLatin1Char('?') + link.query(QUrl::FullyEncoded);
    return key;
}

DeepLinkHandler::Parameters DeepLinkHandler::queryParameters(const QUrl& link)
{
    Parameters params;
    const QString query = link.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return params;
    for (const QString& item : query.split(QLatin1Char('&'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq == 0 || item.isEmpty())
            continue;
        if (eq < 0)
            params.insert(decodeQueryComponent(item), QString());
        else
            params.insert(decodeQueryComponent(item.left(eq)), decodeQueryComponent(item.mid(eq + 1)));
    }
    return params;
}

QString DeepLinkHandler::withoutQuery(const QString& link)
{
    QUrl url(link);
    if (!url.hasQuery())
        return link;
    url.setQuery(QStringLiteral(""));
    return url.toString();
}

std::optional<qint64> DeepLinkHandler::expiryMsecsSinceEpoch(const std::optional<QString>& exp)
{
    if (!exp)
        return std::nullopt;
    QByteArray digits = exp->trimmed().toLatin1();
    if (digits.startsWith('+') && !digits.startsWith("+-"))
        digits.remove(0, 1);
    qint64 seconds = 0;
    const char* end = digits.constData() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.constData(), end, seconds);
    if (digits.isEmpty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    if (seconds > kMaxEpochSeconds || seconds < -kMaxEpochSeconds)
        return std::nullopt;
    return seconds * 1000;
}
