#pragma once

#include "core/common/enums.h"
#include "halvix/halvix_service.h"

#include <QObject>
#include <QQmlEngine>

// The state of the network-extension page: the extension's status as the system reports it.
// On this desktop the facade's extension operations fail, so the status stays at its start
// (not installed) and installing reports the failure. Lives as long as its page.
class MacosExtensionNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The status's member name ("notInstalled", "installed", "requiresApproval", ...).
    Q_PROPERTY(QString status READ statusName NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool requiresApproval READ requiresApproval NOTIFY stateChanged)

public:
    explicit MacosExtensionNotifier(QObject* parent = nullptr);
    MacosExtensionNotifier(HalvixService* facade, QObject* parent = nullptr);
    ~MacosExtensionNotifier() override;

    const MacOSExtensionState& state() const { return m_state; }
    QString statusName() const;
    QString error() const { return m_state.error; }
    bool requiresApproval() const { return m_state.status == SystemExtensionStatus::requiresApproval; }

    // Asks whether the extension is installed; the answer (when there is one) becomes the status.
    void isSystemExtensionInstalled();
    void watchExtensionStatus();
    Result<void> triggerSystemExtensionInstallation();
    Result<void> openSystemExtension();

    // The page's button: approve in the system settings when the extension waits for it,
    // install it otherwise; a failure is shown in an error dialog.
    Q_INVOKABLE void onInstall();
    // The page's reaction to the status (when built and after each change): an error is
    // shown, an installed or activated extension closes the page. Logs the status each time.
    Q_INVOKABLE void react();

signals:
    void stateChanged();

private:
    void setState(MacOSExtensionState state);
    QString describe() const;

    HalvixService* m_facade;
    MacOSExtensionState m_state;
};
