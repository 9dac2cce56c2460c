#pragma once

#include <QObject>
#include <QQmlEngine>

// Opening links from QML, as the singleton `UrlUtils`. Failures are logged (and shown in a
// snack bar for tryLaunchExternalUrl); nothing is thrown into QML.
class UrlUtilsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UrlUtils)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void openUrl(const QString& url) const;
    Q_INVOKABLE void tryLaunchExternalUrl(const QString& url) const;
    Q_INVOKABLE void openWithSystemBrowser(const QString& url) const;
    Q_INVOKABLE void openWebview(const QString& url) const;
};
