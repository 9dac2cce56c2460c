#pragma once

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <functional>
#include <optional>

// The follow-us list's region: "ALL" until the country of the public IP address is known,
// then that country when it is a censored region. It changes at most once; a failed lookup
// keeps "ALL". Lives as long as its page.
class FollowUsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString region READ region NOTIFY regionChanged)
    // The addresses of the tiles shown for the region; "" hides a tile.
    Q_PROPERTY(QString telegramUrl READ telegramUrl NOTIFY regionChanged)
    Q_PROPERTY(QString instagramUrl READ instagramUrl NOTIFY regionChanged)
    Q_PROPERTY(QString xUrl READ xUrl NOTIFY regionChanged)

public:
    using CountryLookup = std::function<QFuture<std::optional<QString>>()>;

    // Asks IPUtils for the country.
    explicit FollowUsModel(QObject* parent = nullptr);
    FollowUsModel(CountryLookup lookup, QObject* parent = nullptr);

    QString region() const { return m_region; }
    QString telegramUrl() const;
    QString instagramUrl() const;
    QString xUrl() const;

    // When the list is first shown: asks for the country once.
    Q_INVOKABLE void start();

signals:
    void regionChanged();

private:
    CountryLookup m_lookup;
    QString m_region = QStringLiteral("ALL");
    bool m_started = false;
};
