#pragma once

#include "core/utils/web_view_window_service.h"
#include "features/private_server/private_server_notifier.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <optional>

class AppRouter;

// Texts of the deployment conversation as the pages read them.
namespace DeployText {
// Account names as the core joined them: split at ", ", pieces kept as they are.
QStringList splitAccounts(const QString& data);
// Project names and location labels: split at ", ", each trimmed, empty ones dropped.
QStringList splitTrimmed(const QString& data);
// The reason the core gives when the provider account cannot create servers yet.
bool needsBilling(const QString& reason);
} // namespace DeployText

// Region labels for the pages ("nyc1 - new-york-1 [US]"), as the singleton `RegionLabel`.
class RegionLabelQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RegionLabel)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString countryCode(const QString& label);
    Q_INVOKABLE static QString locationName(const QString& label);
};

// The provider choice: starts the conversation and follows it while the page is on top.
class PrivateServerSetupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    static inline const QString kRouteName = QStringLiteral("PrivateServerSetup");

    explicit PrivateServerSetupModel(QObject* parent = nullptr);
    PrivateServerSetupModel(PrivateServerNotifier* notifier, AppRouter* router, QObject* parent);

    ~PrivateServerSetupModel() override;

    // "googleCloud" starts on Google Cloud, anything else on DigitalOcean. While the
    // provider's sign-in window is open, it is brought to the front instead.
    Q_INVOKABLE void continueWith(const QString& provider);
    Q_INVOKABLE void openManualSetup();

private:
    void react();
    void closeSignInWindow();
    bool m_reacted = false;

    QPointer<PrivateServerNotifier> m_notifier;
    QPointer<AppRouter> m_router;
    // The provider's sign-in page: one per flow, closed once the sign-in has an answer.
    QPointer<WebViewWindow> m_signInWindow;
};

// The billing page: checks the provider account again and follows the answer.
class PrivateServerAddBillingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool continuePressed READ continuePressed NOTIFY continuePressedChanged)
public:
    explicit PrivateServerAddBillingModel(QObject* parent = nullptr);
    PrivateServerAddBillingModel(PrivateServerNotifier* notifier, AppRouter* router, QObject* parent);

    static QString billingUrl();
    bool continuePressed() const { return m_continuePressed; }

    Q_INVOKABLE void openBillingPage();
    Q_INVOKABLE void continueClicked();

signals:
    void continuePressedChanged();

private:
    void react();
    bool m_reacted = false;

    QPointer<PrivateServerNotifier> m_notifier;
    QPointer<AppRouter> m_router;
    bool m_continuePressed = false;
};

// The details step: account, project, location and name, then the start.
class PrivateServerDetailsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList accounts READ accounts WRITE setAccounts NOTIFY changed)
    Q_PROPERTY(bool isPreFilled READ isPreFilled WRITE setPreFilled NOTIFY changed)
    Q_PROPERTY(QString selectedAccount READ selectedAccount NOTIFY changed)
    Q_PROPERTY(QStringList projects READ projects NOTIFY changed)
    Q_PROPERTY(QString selectedProject READ selectedProject NOTIFY changed)
    Q_PROPERTY(QStringList locations READ locations NOTIFY changed)
    Q_PROPERTY(bool hasLocation READ hasLocation NOTIFY changed)
    Q_PROPERTY(QString selectedLocation READ selectedLocation NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName WRITE setServerName NOTIFY changed)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY changed)
public:
    explicit PrivateServerDetailsModel(QObject* parent = nullptr);
    PrivateServerDetailsModel(PrivateServerNotifier* notifier, AppRouter* router, QObject* parent);

    QStringList accounts() const { return m_accounts; }
    void setAccounts(const QStringList& accounts);
    bool isPreFilled() const { return m_preFilled; }
    void setPreFilled(bool preFilled);
    QString selectedAccount() const { return m_account.value_or(QString()); }
    QStringList projects() const { return m_projects; }
    QString selectedProject() const { return m_project.value_or(QString()); }
    QStringList locations() const { return m_locations; }
    bool hasLocation() const { return m_location.has_value(); }
    QString selectedLocation() const { return m_location.value_or(QString()); }
    QString serverName() const { return m_serverName; }
    void setServerName(const QString& name);
    bool startEnabled() const;

    Q_INVOKABLE void chooseAccount(const QString& account);
    Q_INVOKABLE void chooseProject(const QString& project);
    Q_INVOKABLE void chooseLocation(const QString& label);
    Q_INVOKABLE void openLocationPicker();
    Q_INVOKABLE void startDeployment();
    // "" when the nickname may be used; the reason otherwise (taken by another server).
    Q_INVOKABLE QString nameProblem(const QString& name) const;

signals:
    void changed();

private:
    void react();
    bool m_reacted = false;
    void sendInput(PrivateServerInput input, const QString& value);
    void openProgress();

    QPointer<PrivateServerNotifier> m_notifier;
    QPointer<AppRouter> m_router;
    QStringList m_accounts;
    bool m_preFilled = false;
    std::optional<QString> m_account;
    QStringList m_projects;
    std::optional<QString> m_project;
    QStringList m_locations;
    std::optional<QString> m_location;
    QString m_serverName;
    // Set by each press of Start until its deployment starts: every start opens its own
    // progress page, and a start seen with none pending (an old one) opens nothing.
    bool m_awaitingStart = false;
};

// The progress page: cancel, and the outcome of the deployment of `serverName`.
class PrivateServerDeployModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverName MEMBER m_serverName NOTIFY runningChanged)
    // The deployment is still under way: leaving the page asks first.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit PrivateServerDeployModel(QObject* parent = nullptr);
    PrivateServerDeployModel(PrivateServerNotifier* notifier, AppRouter* router, QObject* parent);

    Q_INVOKABLE void cancelDeployment();
    bool running() const;
    // The dialogs' buttons.
    Q_INVOKABLE void closeToRoot();
    Q_INVOKABLE void goToServerLocations();
    // Back to the provider choice (to the first page when it is not open).
    Q_INVOKABLE void retry();

signals:
    void runningChanged();
    // The new server is stored; show the success dialog.
    void deploymentSucceeded();
    // The deployment failed; show the failure dialog.
    void deploymentFailed();
    // The server could not be stored.
    void saveFailed(const QString& message);

private:
    bool isMine(const QString& name) const { return !m_serverName.trimmed().isEmpty() && name == m_serverName.trimmed(); }

    QPointer<PrivateServerNotifier> m_notifier;
    QPointer<AppRouter> m_router;
    QString m_serverName;
};
