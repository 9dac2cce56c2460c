/*
 * Keeps one process-wide time zone in a function-local static, which is UTC until a setter
 * replaces it.
 */
#include "core/common/local_time_zone.h"

#include <stdexcept>

namespace {
QTimeZone& zone()
{
    static QTimeZone z = QTimeZone::utc();
    return z;
}
} // namespace

namespace LocalTimeZone {

void configureFromDesktop()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id.isEmpty())
        throw std::runtime_error("The desktop reports no local time zone");
    const QTimeZone tz(id);
    if (!tz.isValid())
        throw std::runtime_error("Unknown time zone " + id.toStdString());
    // Assigned only after both checks, so a throw leaves the earlier zone in force.
    zone() = tz;
}

void useUtc() { zone() = QTimeZone::utc(); }

// Returns a copy, so callers holding one do not see later changes.
QTimeZone current() { return zone(); }

} // namespace LocalTimeZone
