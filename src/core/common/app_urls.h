#pragma once

#include <QString>

// Pages of the product web site (its address is the setting HALVIX_BASE_URL of app.env).
namespace AppUrls {
QString baseUrl();
QString downloadLinux();
QString downloadMac();
QString downloadWindows();
QString downloadIos();
QString downloadAndroid();
QString termsOfService();
QString privacyPolicy();
QString faq();
} // namespace AppUrls
