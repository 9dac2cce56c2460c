/*
 * Checks links from outside and passes them to the listeners of linkReceived, holding them back
 * while there are none. receive either emits a link or queues it in m_waiting; a new connection
 * schedules emitWaitingLinks, which empties that queue. The start link stays apart in
 * m_initialLink until it is taken.
 */
#include "core/deeplink/deep_link_source.h"

#include "core/services/logging/logger.h"

#include <QMetaMethod>
#include <QUrl>

DeepLinkSource& DeepLinkSource::instance()
{
    static DeepLinkSource source;
    return source;
}

Result<std::optional<QString>> DeepLinkSource::takeInitialLink()
{
    // Emptied before the check, so a refused start link is reported only once.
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
    // A queue that is not yet empty holds back new links even when a listener is connected;
    // otherwise they would overtake older ones still waiting for the scheduled emission.
    if (!m_waiting.isEmpty() || !isSignalConnected(QMetaMethod::fromSignal(&DeepLinkSource::linkReceived))) {
        if (m_waiting.size() >= kMaxWaitingLinks)
            m_waiting.removeFirst();
        m_waiting << link;
        return;
    }
    emit linkReceived(link);
}

void DeepLinkSource::connectNotify(const QMetaMethod& signal)
{
    if (signal != QMetaMethod::fromSignal(&DeepLinkSource::linkReceived) || m_waiting.isEmpty())
        return;
    // After the connecting code has finished setting itself up.
    QMetaObject::invokeMethod(this, &DeepLinkSource::emitWaitingLinks, Qt::QueuedConnection);
}

void DeepLinkSource::emitWaitingLinks()
{
    while (!m_waiting.isEmpty() && isSignalConnected(QMetaMethod::fromSignal(&DeepLinkSource::linkReceived)))
        emit linkReceived(m_waiting.takeFirst());
}
