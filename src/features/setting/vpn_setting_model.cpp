/*
 * Passes the page's reads and writes of its switches straight to the shared settings holder and
 * keeps only one value of its own, whether private servers are stored. The holder's settingChanged
 * is forwarded as changed, so a change made elsewhere reaches the page too. The stored-server flag
 * has no such signal and is as old as the last refresh().
 */
#include "features/setting/vpn_setting_model.h"

#include "core/common/stack_trace.h"
#include "core/services/logging/logger.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"

VpnSettingModel::VpnSettingModel(QObject* parent) : VpnSettingModel(SettingServices::fromRegistry(), parent) {}

VpnSettingModel::VpnSettingModel(std::shared_ptr<SettingServices> services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    connect(m_services->settings(), &AppSettingNotifier::settingChanged, this, &VpnSettingModel::changed);
    // Gives the flag its first value; nothing can be connected to this object's signal yet.
    refresh();
}

VpnSettingModel::~VpnSettingModel() = default;

bool VpnSettingModel::blockAds() const { return m_services->settings()->blockAds(); }
bool VpnSettingModel::telemetryConsent() const { return m_services->settings()->telemetryConsent(); }
bool VpnSettingModel::smartRouting() const { return m_services->settings()->smartRouting(); }

void VpnSettingModel::setBlockAds(bool enabled)
{
    m_services->settings()->setBlockAds(enabled);
    // A refusal put the old value back in the holder; the switch must show it again even
    // where it moved itself.
    emit changed();
}

void VpnSettingModel::toggleBlockAds() { setBlockAds(!blockAds()); }

void VpnSettingModel::setAnonymousUsageData(bool consent)
{
    appLogger().info(QStringLiteral("Anonymous usage data consent changed: ")
                     + (consent ? QStringLiteral("true") : QStringLiteral("false")));
    m_services->settings()->updateAnonymousDataConsent(consent);
}

void VpnSettingModel::refresh()
{
    bool has = false;
    try {
        // A failed read counts as no private servers, even if an earlier refresh found some, and
        // the exception stays out of the calling QML.
        has = m_services->hasPrivateServers();
    } catch (...) {
        appLogger().error(QStringLiteral("Could not read the stored private servers"),
                          describeException(std::current_exception()));
    }
    m_hasPrivateServers = has;
    emit changed();
}
