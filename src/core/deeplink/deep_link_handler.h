#pragma once

#include "core/router/page_route.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class QQuickWindow;

// Turns a link into navigation: it maps the path to a page (or, for sign-in tokens, to the
// waiting callback) and checks an invitation's expiry before opening it. Accepted forms
// (DeepLinkSource normalises both):
//   halvix:///report-issue?type=3#details
//   https://<web host>/private-server?ip=…&port=…&token=…&name=…&exp=…&alias=…
// Queries carry tokens and keys, so they never reach the log.
class DeepLinkHandler : public QObject {
    Q_OBJECT
public:
    using Parameters = QMap<QString, QString>;

    explicit DeepLinkHandler(QObject* parent = nullptr);

    // Subscribes to links received while the program runs and, after the window's first
    // frame, handles the link the program was started with.
    void initDeepLinks(QQuickWindow* window);
    // While false (the root view is gone), links are dropped.
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // Handles one link.
    Q_INVOKABLE void handleDeepLinkUri(const QString& link);

    // The stack the router starts with for a route given by the platform.
    static QList<PageRoute> navigateToDeepLink(const QString& platformRoute);
    // The access key of a "/private-server" link: on the product's web host, "halvix//", the
    // path and the query as written; any other link, its whole text.
    static QString buildPrivateServerAccessKey(const QUrl& link, const QString& linkText);
    // The link's query parameters, decoded; the last of repeated names wins.
    static Parameters queryParameters(const QUrl& link);
    // The link's text without its query values, for the log.
    static QString withoutQuery(const QString& link);
    // An invitation's expiry time; none when `exp` is missing, is not an integer, or lies
    // beyond the range of a date.
    static std::optional<qint64> expiryMsecsSinceEpoch(const std::optional<QString>& exp);

signals:
    // A snack bar to show with this (translated) message.
    void snackBarRequested(const QString& message);

private:
    void push(const PageRoute& route);
    void handlePrivateServer(const QUrl& url, const QString& linkText);
    void handleInitialLink();

    bool m_active = true;
};
