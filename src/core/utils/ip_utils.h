#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The country of the machine's public IP address, from the outside IP-geolocation service
// configured in app.env. The first country found is kept for the rest of the run.
namespace IPUtils {

// Countries where some sign-in providers and social sites are blocked.
const QStringList& censoredRegion();

// The upper-cased two-letter country code; "" when the service names no country (asked
// again next time); nothing when the service cannot be reached, answers with another
// status than 200, or answers something other than a JSON object. Never fails.
QFuture<std::optional<QString>> getUserCountry();

// Limits of one request.
inline constexpr std::chrono::milliseconds kTimeout{10000};
inline constexpr qint64 kMaxBodyBytes = 64 * 1024;

// Forgets the cached country; for tests.
void clearCache();

} // namespace IPUtils
