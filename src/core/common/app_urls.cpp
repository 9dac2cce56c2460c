/*
 * Builds each page address by joining a fixed path to the configured base address, which is asked
 * for anew on each call.
 */
#include "core/common/app_urls.h"

#include "core/common/app_secrets.h"

namespace AppUrls {

namespace {
QString page(const char* path)
{
    QString base = AppSecrets::baseUrl();
    // The paths bring their own leading slash, so a base ending in "//" still joins "/faq" with
    // just one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String(path);
}
} // namespace

// Returned as configured, trailing slashes included.
QString baseUrl() { return AppSecrets::baseUrl(); }
QString downloadLinux() { return page("/download?os=linux"); }
QString downloadMac() { return page("/download?os=mac"); }
QString downloadWindows() { return page("/download?os=windows"); }
QString downloadIos() { return page("/download?os=ios"); }
QString downloadAndroid() { return page("/download?os=android"); }
QString termsOfService() { return page("/terms"); }
QString privacyPolicy() { return page("/privacy"); }
QString faq() { return page("/faq"); }

} // namespace AppUrls
