#pragma once

#include "halvix/halvix_core_service.h"

#include <QString>
#include <optional>

// Reaches the core through named platform channels, for systems whose native shell hosts
// the core. Here it is made and initialised at start-up
// but nothing listens to its channels: every core call goes through HalvixFFIService.
class HalvixPlatformService : public HalvixCoreService {
public:
    static inline const QString kStatusChannel = QStringLiteral("org.vintorra.halvix/status");
    static inline const QString kPrivateServerStatusChannel =
        QStringLiteral("org.vintorra.halvix/private_server_status");
    static inline const QString kAppEventsChannel = QStringLiteral("org.vintorra.halvix/app_events");
    static inline const QString kMethodChannel = QStringLiteral("org.vintorra.halvix/method");

    // Logs " HalvixPlatformService" and names the three event streams (which contact nothing
    // until listened to). A second call throws StateError naming the field already set.
    void init();

    // Asks the other side of the method channel; on this platform there is none, so this
    // logs "Error fetching feature flag" and gives that Failure.
    QFuture<Result<QString>> featureFlag() override;

    // The channel each stream listens on, once init has run.
    const std::optional<QString>& statusChannel() const { return m_status; }
    const std::optional<QString>& privateServerStatusChannel() const { return m_privateServerStatus; }
    const std::optional<QString>& appEventChannel() const { return m_appEventStatus; }

private:
    std::optional<QString> m_status;
    std::optional<QString> m_privateServerStatus;
    std::optional<QString> m_appEventStatus;
};
