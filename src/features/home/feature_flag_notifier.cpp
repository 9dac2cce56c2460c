/*
 * Requests the flags on construction and keeps the last answer that parsed as a JSON object. A
 * later call to fetchFeatureFlags repeats the request and replaces the whole set.
 */
#include "features/home/feature_flag_notifier.h"

#include "core/common/bounded_json.h"
#include "core/services/logging/logger.h"

FeatureFlagNotifier::FeatureFlagNotifier() : FeatureFlagNotifier(HomeServices::fromRegistry()) {}

FeatureFlagNotifier::FeatureFlagNotifier(std::shared_ptr<HomeServices> services) : m_services(std::move(services))
{
    fetchFeatureFlags();
}

QFuture<void> FeatureFlagNotifier::fetchFeatureFlags()
{
    appLogger().debug(QStringLiteral("Fetching feature flags..."));
    return m_services->featureFlags().then(this, [this](const Result<QString>& result) {
        if (!result) {
            appLogger().error(QStringLiteral("Error fetching feature flags: ") + result.error().localizedErrorMessage);
            return;
        }
        FeatureMap decoded;
        try {
            decoded = BoundedJson::parse(*result);
        } catch (const std::exception& e) {
            appLogger().error(QStringLiteral("Failed to parse feature flags"), QString::fromUtf8(e.what()));
            return;
        }
        // Valid JSON need not be an object: [1, 2] parses without an exception but has no named
        // flags to look up.
        if (!decoded.is_object()) {
            appLogger().error(QStringLiteral("Failed to parse feature flags"),
                              QStringLiteral("not a JSON object: ") + *result);
            return;
        }
        // Assigned only after all checks, so a failed fetch keeps the earlier flags, at first the
        // empty object, and emits no signal.
        m_flags = std::move(decoded);
        appLogger().debug(QStringLiteral("Feature flags fetched successfully: ") + QString::fromStdString(m_flags.dump()));
        emit flagsChanged();
    });
}
