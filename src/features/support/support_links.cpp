/*
 * Supplies the support pages with links, platform entries and navigation. Configured values take
 * precedence over built-in defaults, and the social links depend on a region code. An empty string
 * means that there is no link, and the functions pass it on as such. The QML class mostly forwards
 * to these functions and to AppUrls.
 */
#include "features/support/support_links.h"

#include "core/common/app_secrets.h"
#include "core/common/app_urls.h"
#include "core/common/common_helpers.h"
#include "core/router/app_router.h"
#include "core/utils/ip_utils.h"
#include "core/utils/url_utils.h"

namespace SupportLinks {

namespace {
QString setting(const char* key, const char* fallback)
{
    // An empty value counts as not configured, so a link cannot be switched off by setting it to
    // nothing. Keys and fallbacks are read as Latin-1.
    const QString value = AppSecrets::value(QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

QString forum()
{
    // The host must come without a scheme, since one is put in front of it. Without a host the
    // result is empty, not a broken address.
    const QString host = AppSecrets::webHost();
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host + QStringLiteral("/forums");
}

QString githubDownloadPage()
{
    return setting("HALVIX_GITHUB_DOWNLOAD_URL", "https://github.com/vintorra/halvix-download");
}

QString telegramBot() { return setting("HALVIX_TELEGRAM_BOT_URL", "https://t.me/HalvixDownloadBot"); }

SocialSet socialSet(const QString& region)
{
    // The values are given by position: X, Instagram, Telegram. All three are strings, so a
    // swapped pair would still compile.
    if (region == u"RU")
        return {setting("HALVIX_X_RU", "https://x.com/halvix_ru"),
                setting("HALVIX_INSTAGRAM_RU", "https://www.instagram.com/halvix_ru"),
                setting("HALVIX_TELEGRAM_RU", "https://t.me/halvix_ru")};
    if (region == u"IR")
        return {setting("HALVIX_X_IR", "https://x.com/halvix_fa"),
                setting("HALVIX_INSTAGRAM_IR", "https://www.instagram.com/halvix_fa"),
                setting("HALVIX_TELEGRAM_IR", "https://t.me/halvix_fa")};
    if (region == u"CN")
        return {setting("HALVIX_X_CN", "https://x.com/halvix_zh"), QString(),
                setting("HALVIX_TELEGRAM_CN", "https://t.me/halvix_zh")};
    // Used for "ALL" and for any region without a branch above; it has no Telegram link.
    return {setting("HALVIX_X", "https://x.com/halvix"), setting("HALVIX_INSTAGRAM", "https://www.instagram.com/halvix"),
            QString()};
}

FollowUsTiles followUsTiles(const QString& region)
{
    const SocialSet set = socialSet(region);
    // A Telegram tile needs two things: the region is in the censored list and socialSet has a
    // link for it. A new region therefore has to be added in both places.
    const bool censored = IPUtils::censoredRegion().contains(region);
    // The order here is Telegram, Instagram, X, unlike in SocialSet. For "CN" the Instagram tile
    // is empty and the other two come from its own set.
    return {censored ? set.telegram : QString(), region != u"CN" ? set.instagram : QString(), set.x};
}

QString regionForCountry(const std::optional<QString>& country)
{
    // A missing country and one outside the censored list both give "ALL"; a listed one is
    // returned unchanged as the region code.
    if (country && IPUtils::censoredRegion().contains(*country))
        return *country;
    return QStringLiteral("ALL");
}

} // namespace SupportLinks

QString SupportLinksQml::forum() const { return SupportLinks::forum(); }
QString SupportLinksQml::faq() const { return AppUrls::faq(); }
QString SupportLinksQml::privacyPolicy() const { return AppUrls::privacyPolicy(); }
QString SupportLinksQml::termsOfService() const { return AppUrls::termsOfService(); }
QString SupportLinksQml::website() const { return AppUrls::baseUrl(); }
QString SupportLinksQml::githubDownloadPage() const { return SupportLinks::githubDownloadPage(); }
QString SupportLinksQml::telegramBot() const { return SupportLinks::telegramBot(); }

QString SupportLinksQml::versionLabel() const
{
    const QString label = CommonHelpers::resolveAppVersionLabel();
    // An ellipsis stands in while there is no version label.
    return label.isEmpty() ? QStringLiteral("\u2026") : label;
}

QVariantList SupportLinksQml::platforms() const
{
    QVariantList list;
    // Each name is both the icon's file name and the key for platformLink: "ios" gives
    // assets/images/ios.svg. A name added here also needs a branch there, or its link stays empty.
    for (const char* name : {"android", "windows", "ios", "macos", "linux"})
        list << QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)},
                            {QStringLiteral("icon"), QStringLiteral("assets/images/%1.svg").arg(QLatin1String(name))}};
    return list;
}

QString SupportLinksQml::platformLink(const QString& platform) const
{
    if (platform == u"android")
        return AppUrls::downloadAndroid();
    if (platform == u"windows")
        return AppUrls::downloadWindows();
    if (platform == u"ios")
        return AppUrls::downloadIos();
    if (platform == u"macos")
        return AppUrls::downloadMac();
    if (platform == u"linux")
        return AppUrls::downloadLinux();
    return {};
}

void SupportLinksQml::openPlatform(const QString& platform) const
{
    const QString link = platformLink(platform);
    // An unknown platform, or one without a download address, is ignored silently.
    if (link.isEmpty())
        return;
    try {
        UrlUtils::openUrl(link);
    } catch (const std::exception&) {
        // openUrl has logged what it could not open.
    }
}

void SupportLinksQml::openReportIssue() const { safePush(routes::ReportIssue()); }

void SupportLinksQml::openLogs() const { safePush(routes::Logs()); }
