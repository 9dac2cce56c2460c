#pragma once

#include <QHash>
#include <QString>
#include <stdexcept>

class AppSecretsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The deployment settings read once at start-up from the assets' "app.env".
// Every getter gives "" when the key is absent or the file failed to load.
class AppSecrets {
public:
    // Reads KEY=VALUE lines from `path`. Throws AppSecretsError when the file is missing,
    // unreadable or empty; the previous values are dropped either way.
    static void load(const QString& path);
    // Parses the text of a settings file; lines without "=" and "#" comments are skipped.
    static QHash<QString, QString> parse(const QString& text);
    static QString value(const QString& key);
    static void clear();

    static QString windowsGuid() { return value(QStringLiteral("WINDOWS_GUID")); }
    static QString windowsAppUserModelId() { return value(QStringLiteral("WINDOWS_APP_USER_MODEL_ID")); }
    static QString macosAppGroupId() { return value(QStringLiteral("MACOS_APP_GROUP")); }
    // The product web site, e.g. "https://example.org".
    static QString baseUrl() { return value(QStringLiteral("HALVIX_BASE_URL")); }
    // The web host that shared links point to and deep links are accepted from.
    static QString webHost() { return value(QStringLiteral("HALVIX_WEB_HOST")); }
    // The IP-geolocation service; "/json" is appended.
    static QString ipGeolocationUrl() { return value(QStringLiteral("IP_GEOLOCATION_URL")); }
    // Where crash reports are sent; empty means they are kept and never sent.
    static QString crashReportEndpoint() { return value(QStringLiteral("CRASH_REPORT_ENDPOINT")); }
};
