#pragma once

#include <QObject>
#include <QQmlEngine>
#include <memory>

class SettingServices;
class AppRouter;

// The developer page: the stored account's user id, the stage environment switch and the
// reset. Both of the latter delete every stored account, server and setting, so each asks
// first; after either the program has to start again, and its end goes through the one
// shut-down path that stops the tunnel.
class DeveloperModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userIdText READ userIdText NOTIFY changed)
    Q_PROPERTY(bool stage READ stage NOTIFY changed)

public:
    explicit DeveloperModel(QObject* parent = nullptr);
    DeveloperModel(std::shared_ptr<SettingServices> services, std::shared_ptr<AppRouter> router,
                   QObject* parent = nullptr);
    ~DeveloperModel() override;

    // The stored account's user id in decimal, "N/A" when none is stored.
    QString userIdText() const { return m_userIdText; }
    // The stored environment is the stage one ("stage" or "staging").
    bool stage() const;

    // The switch asks for the other environment: a dialog says what is lost and asks first.
    Q_INVOKABLE void requestStage(bool stage);
    // The reset entry: a dialog says what is lost and asks first.
    Q_INVOKABLE void requestReset();

signals:
    void changed();

private:
    void switchEnvironment(bool stage);
    void reset();
    void askFirst(const QString& title, const QString& message, const QString& confirm, std::function<void()> onConfirm);

    std::shared_ptr<SettingServices> m_services;
    std::shared_ptr<AppRouter> m_router;
    QString m_userIdText;
};
