/*
 * Records the three event channel names once and answers the feature-flag query with a logged
 * failure; featureFlag does not depend on init.
 */
#include "halvix/halvix_platform_service.h"

#include "core/common/stack_trace.h"
#include "core/services/logging/logger.h"
#include "halvix/errors.h"
#include "halvix/failures.h"

namespace {
void setOnce(std::optional<QString>& field, const char* name, const QString& channel)
{
    if (field)
        throw StateError(QStringLiteral("Field '%1' has already been initialized.").arg(QLatin1String(name)));
    field = channel;
}
} // namespace

void HalvixPlatformService::init()
{
    appLogger().info(QStringLiteral(" HalvixPlatformService"));
    // On a second init this first call throws, so the error names _status and the other two fields
    // are not reached.
    setOnce(m_status, "_status", kStatusChannel);
    setOnce(m_privateServerStatus, "_privateServerStatus", kPrivateServerStatusChannel);
    setOnce(m_appEventStatus, "_appEventStatus", kAppEventsChannel);
}

QFuture<Result<QString>> HalvixPlatformService::featureFlag()
{
    try {
        // No native side answers method calls on this platform.
        throw HalvixException(
            QStringLiteral("Nothing answers featureFlag on channel %1 on this desktop")
                .arg(kMethodChannel));
    } catch (...) {
        // Going through a real exception gives the log its stack trace and toFailure its input,
        // while the caller still gets a finished future.
        const auto e = std::current_exception();
        appLogger().error(QStringLiteral("Error fetching feature flag"), errorText(e), stackTraceOf(e));
        return QtFuture::makeReadyFuture(Result<QString>(std::unexpected(toFailure(e))));
    }
}
