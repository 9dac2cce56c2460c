/*
 * Keeps the system extension's status for a QML page and turns it into dialogs, log lines and
 * navigation. The constructor asks the facade once whether the extension is installed and then
 * subscribes to its status; both routes end in setState, the one place where m_state changes and
 * stateChanged is emitted. onInstall and react only read that state: the first asks the facade to
 * act and reports the direct result, the second answers a status already stored. A successful
 * request therefore shows on the page only once the facade reports a new status.
 */
#include "features/macos_extension/macos_extension_notifier.h"

#include "core/common/service_locator.h"
#include "core/localization/i18n.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"

namespace {
void errorDialog(const QString& message)
{
    // Without a registered router the dialog is skipped; both callers have logged the failure by
    // then.
    if (sl().isRegistered<AppRouter>())
        AppDialog::errorDialog(*sl().get<AppRouter>(), i18n(QStringLiteral("error")), message);
}
} // namespace

MacosExtensionNotifier::MacosExtensionNotifier(QObject* parent) : MacosExtensionNotifier(&halvixService(), parent) {}

MacosExtensionNotifier::MacosExtensionNotifier(HalvixService* facade, QObject* parent)
    : QObject(parent), m_facade(facade)
{
    // The one-off query runs before the subscription, so its answer cannot overwrite a newer
    // status delivered by the watch.
    isSystemExtensionInstalled();
    watchExtensionStatus();
}

MacosExtensionNotifier::~MacosExtensionNotifier()
{
    appLogger().info(QStringLiteral("Disposing MacosExtensionNotifier and cancelling subscriptions."));
}

QString MacosExtensionNotifier::statusName() const { return enumName(m_state.status); }

QString MacosExtensionNotifier::describe() const
{
    return QStringLiteral("MacOSExtensionState(status: SystemExtensionStatus.%1, error: %2)")
        .arg(statusName(), m_state.error.isEmpty() ? QStringLiteral("null") : m_state.error);
}

void MacosExtensionNotifier::setState(MacOSExtensionState state)
{
    // Equal states are dropped here, so an error reported twice with the same text emits
    // stateChanged once.
    if (state.status == m_state.status && state.error == m_state.error)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void MacosExtensionNotifier::isSystemExtensionInstalled()
{
    const Result<bool> installed = m_facade->isSystemExtensionInstalled();
    if (!installed) {
        appLogger().error(QStringLiteral("Error checking System Extension: ") + installed.error().error);
        return;
    }
    // Only a positive answer is stored. A false one leaves the status as it was, just like the
    // failed query above.
    if (*installed)
        setState({SystemExtensionStatus::installed, {}});
}

void MacosExtensionNotifier::watchExtensionStatus()
{
    const Result<void> watching =
        m_facade->watchSystemExtensionStatus(this, [this](const MacOSExtensionState& state) { setState(state); });
    if (!watching)
        appLogger().error(QStringLiteral("Error watching System Extension status: ") + watching.error().error);
}

Result<void> MacosExtensionNotifier::triggerSystemExtensionInstallation() { return m_facade->triggerSystemExtension(); }

Result<void> MacosExtensionNotifier::openSystemExtension() { return m_facade->openSystemExtension(); }

void MacosExtensionNotifier::onInstall()
{
    appLogger().info(QStringLiteral("Current System Extension Status: ") + describe());
    // Approval is checked first: the user has to act in the system settings, so this branch
    // returns without triggering an installation.
    if (m_state.status == SystemExtensionStatus::requiresApproval) {
        const Result<void> opened = openSystemExtension();
        if (opened)
            appLogger().info(QStringLiteral("Opened the system settings to approve the System Extension"));
        else
            appLogger().error(QStringLiteral("Failure: ") + opened.error().localizedErrorMessage);
        return;
    }
    appLogger().info(QStringLiteral("Triggering System Extension Installation"));
    const Result<void> triggered = triggerSystemExtensionInstallation();
    if (triggered) {
        appLogger().info(QStringLiteral("System Extension Installation Triggered: ok"));
        return;
    }
    appLogger().error(QStringLiteral("Failure: ") + triggered.error().localizedErrorMessage);
    errorDialog(triggered.error().localizedErrorMessage);
}

void MacosExtensionNotifier::react()
{
    appLogger().info(QStringLiteral("Current System Extension Status: ") + statusName());
    switch (m_state.status) {
    case SystemExtensionStatus::error: {
        appLogger().error(QStringLiteral("Error fetching System Extension Status: ") + m_state.error);
        // An error without text still gets a dialog, with a translated general message.
        errorDialog(m_state.error.isEmpty() ? i18n(QStringLiteral("unknown_error_occurred")) : m_state.error);
        break;
    }
    case SystemExtensionStatus::installed:
    case SystemExtensionStatus::activated:
        appLogger().info(QStringLiteral("System Extension is installed and activated. Closing dialog."));
        // The pop needs the dialog to be the top route: react runs again on a change from
        // installed to activated, and by then a second pop would close the page beneath.
        if (sl().isRegistered<AppRouter>() &&
            sl().get<AppRouter>()->topRouteName() == QStringLiteral("MacOSExtensionDialog"))
            sl().get<AppRouter>()->pop();
        break;
    default:
        break;
    }
}
