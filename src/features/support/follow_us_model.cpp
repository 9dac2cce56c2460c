/*
 * Looks up the user's country once and derives from it the region that selects the follow-us
 * links. The links are computed from m_region on each read, so regionChanged covers them all.
 */
#include "features/support/follow_us_model.h"

#include "core/services/logging/logger.h"
#include "core/utils/ip_utils.h"
#include "features/support/support_links.h"

FollowUsModel::FollowUsModel(QObject* parent) : FollowUsModel([] { return IPUtils::getUserCountry(); }, parent) {}

FollowUsModel::FollowUsModel(CountryLookup lookup, QObject* parent) : QObject(parent), m_lookup(std::move(lookup)) {}

QString FollowUsModel::telegramUrl() const { return SupportLinks::followUsTiles(m_region).telegram; }
QString FollowUsModel::instagramUrl() const { return SupportLinks::followUsTiles(m_region).instagram; }
QString FollowUsModel::xUrl() const { return SupportLinks::followUsTiles(m_region).x; }

void FollowUsModel::start()
{
    if (m_started)
        return;
    // Set before the lookup begins, so a second call while it is pending does nothing. It is not
    // reset, so a failed lookup is not repeated.
    m_started = true;
    m_lookup().then(this, [this](const std::optional<QString>& country) {
        appLogger().debug(QStringLiteral("User country: ") + country.value_or(QStringLiteral("null")));
        const QString region = SupportLinks::regionForCountry(country);
        // An unknown country maps to "ALL", which equals the initial region, so no signal is sent.
        if (region != m_region) {
            m_region = region;
            emit regionChanged();
        }
    });
}
