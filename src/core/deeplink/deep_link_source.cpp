#include "core/deeplink/deep_link_source.h"

#include "core/common/app_secrets.h"
#include "core/services/logging/logger.h"

#include <QUrl>

DeepLinkSource& DeepLinkSource::instance()
{
    static DeepLinkSource source;
    return source;
}

std::optional<QString> DeepLinkSource::linkFromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments.at(i).startsWith(QLatin1Char('-')))
            return arguments.at(i);
    return std::nullopt;
}

bool DeepLinkSource::isAcceptedLink(const QString& link)
{
    if (link.size() > kMaxLinkLength)
        return false;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    return url.scheme() == QLatin1String("halvix") || isProductWebLink(url);
}

bool DeepLinkSource::isProductWebLink(const QUrl& url)
{
    const QString webHost = AppSecrets::webHost().toLower();
    const QString host = url.host().toLower();
    return url.scheme() == QLatin1String("https") && !webHost.isEmpty()
        && (host == webHost || host == QStringLiteral("www.") + webHost);
}

Result<std::optional<QString>> DeepLinkSource::takeInitialLink()
{
    std::optional<QString> link = std::exchange(m_initialLink, std::nullopt);
    if (link && !isAcceptedLink(*link))
        return std::unexpected(Failure{QStringLiteral("not a link this program handles"), {}});
    return link;
}

void DeepLinkSource::receive(const QString& link)
{
    if (!isAcceptedLink(link)) {
        appLogger().debug(QStringLiteral("Ignoring a link this program does not handle"));
        return;
    }
    emit linkReceived(link);
}
