#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <optional>

// The outside addresses of the support screens. Each is a setting of app.env; a key that is
// absent there falls back to the address given here.
namespace SupportLinks {

// The user forum: "/forums" on the product's web host.
QString forum();
// Where to download: the releases page on the code host, and the messenger's download bot.
QString githubDownloadPage();
QString telegramBot();

// The maker's social accounts for one region set ("RU", "IR", "CN" or "ALL"); an empty
// address: that set has no such account. Any other region reads as "ALL".
struct SocialSet {
    QString x;
    QString instagram;
    QString telegram;
};
SocialSet socialSet(const QString& region);

// Which follow-us tiles a region shows, and their addresses ("" for a hidden tile).
struct FollowUsTiles {
    QString telegram;
    QString instagram;
    QString x;
};
FollowUsTiles followUsTiles(const QString& region);

// The region the follow-us list uses for a country answer: the country itself when it is one
// of the censored regions, "ALL" otherwise (also for no answer).
QString regionForCountry(const std::optional<QString>& country);

} // namespace SupportLinks

// The support screens' addresses and actions for QML, as the singleton `SupportLinks`.
class SupportLinksQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SupportLinks)
    QML_SINGLETON
    Q_PROPERTY(QString forum READ forum CONSTANT)
    Q_PROPERTY(QString faq READ faq CONSTANT)
    Q_PROPERTY(QString privacyPolicy READ privacyPolicy CONSTANT)
    Q_PROPERTY(QString termsOfService READ termsOfService CONSTANT)
    Q_PROPERTY(QString website READ website CONSTANT)
    Q_PROPERTY(QString githubDownloadPage READ githubDownloadPage CONSTANT)
    Q_PROPERTY(QString telegramBot READ telegramBot CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    // The platforms of the download cards, in their order: {name, icon}.
    Q_PROPERTY(QVariantList platforms READ platforms CONSTANT)

public:
    using QObject::QObject;

    QString forum() const;
    QString faq() const;
    QString privacyPolicy() const;
    QString termsOfService() const;
    QString website() const;
    QString githubDownloadPage() const;
    QString telegramBot() const;
    QString versionLabel() const;
    QVariantList platforms() const;

    // The download link of a platform card ("android", "windows", "ios", "macos", "linux");
    // "" for any other name.
    Q_INVOKABLE QString platformLink(const QString& platform) const;
    // Opens a platform's download link with the desktop's default handler (failures are logged).
    Q_INVOKABLE void openPlatform(const QString& platform) const;
    // The issue report without arguments, and the log viewer, through safePush.
    Q_INVOKABLE void openReportIssue() const;
    Q_INVOKABLE void openLogs() const;
};
