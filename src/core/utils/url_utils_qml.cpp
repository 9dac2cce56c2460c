#include "core/utils/url_utils_qml.h"

#include "core/services/logging/logger.h"
#include "core/utils/url_utils.h"

void UrlUtilsQml::openUrl(const QString& url) const
{
    try {
        UrlUtils::openUrl(url);
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Could not launch ") + url, QString::fromUtf8(e.what()));
    }
}

void UrlUtilsQml::tryLaunchExternalUrl(const QString& url) const { UrlUtils::tryLaunchExternalUrl(this, url); }

// A view cannot do anything about a failure here, so it is logged like openWebview's.
void UrlUtilsQml::openWithSystemBrowser(const QString& url) const { UrlUtils::openWebview(url); }

void UrlUtilsQml::openWebview(const QString& url) const { UrlUtils::openWebview(url); }
