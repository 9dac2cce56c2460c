/*
 * Puts up the dialog that suggests switching the tunnel on, as an overlay entry on the router's
 * stack which also owns the controller object. show() opens the entry, stores the id it gets back
 * and then subscribes to the tunnel status. Both buttons' closing paths, a failed start and a
 * connected tunnel end in close(), which asks the router to close that entry by its id.
 */
#include "core/router/censored_dialog.h"

#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "features/vpn/vpn_notifier.h"
#include "features/vpn/vpn_status_notifier.h"

CensoredDialog::CensoredDialog(AppRouter& router, StartVpn startVpn)
    : m_router(&router), m_startVpn(std::move(startVpn))
{
}

QUrl CensoredDialog::page() { return QUrl(QStringLiteral("qrc:/qt/qml/Halvix/core/router/dialogs/CensoredDialog.qml")); }

CensoredDialog* CensoredDialog::show(AppRouter& router)
{
    StartVpn start = [] { return StateContainer::instance().read<VpnNotifier>()->startVPN(false); };
    return show(router, std::move(start), StateContainer::instance().read<VPNStatusNotifier>());
}

CensoredDialog* CensoredDialog::show(AppRouter& router, StartVpn startVpn, VPNStatusNotifier* statusSource)
{
    auto* dialog = new CensoredDialog(router, std::move(startVpn));
    StackEntry e;
    e.kind = StackEntryKind::dialog;
    e.url = page();
    e.dismissible = true;
    e.owner = dialog; // the entry owns the dialog: it goes when the entry closes
    e.properties = {{"controller", QVariant::fromValue<QObject*>(dialog)},
                    {"title", i18n(QStringLiteral("vpn_may_be_needed"))},
                    {"message", i18n(QStringLiteral("google_and_apple_sign_in_blocked"))},
                    {"continueText", i18n(QStringLiteral("continue_without_vpn"))},
                    {"turnOnText", i18n(QStringLiteral("turn_on_vpn"))}};
    QPointer<CensoredDialog> self(dialog);
    e.actions.push_back([self](int) {
        if (self)
            self->continueWithoutVpn();
    });
    e.actions.push_back([self](int) {
        if (self)
            self->turnOnVpn();
    });
    // The id has to be stored before follow() runs: a tunnel that is already connected makes
    // follow() call close() at once, which would otherwise pass the initial id 0.
    dialog->m_entryId = router.openOverlay(std::move(e));
    dialog->follow(statusSource);
    return dialog;
}

void CensoredDialog::follow(VPNStatusNotifier* statusSource)
{
    if (!statusSource)
        return;
    // The subscription ends with the dialog, which goes when its entry closes.
    const auto onValue = [this](const VPNStatusNotifier::Value& value) {
        // A value without a result leaves the last status in place, so connected followed by a
        // reload still counts as connected. As long as no status has arrived, the comparison below
        // is false.
        if (value.hasValue())
            m_lastStatus = value.value().status;
        setTunnelConnected(m_lastStatus == VPNStatus::connected);
    };
    connect(statusSource, &VPNStatusNotifier::valueChanged, this,
            [onValue](const VPNStatusNotifier::Value&, const VPNStatusNotifier::Value& next) { onValue(next); });
    // The signal reports only later changes, so the present value is handled once by hand.
    onValue(statusSource->value());
}

QFuture<QVariant> CensoredDialog::closed() const
{
    return m_router ? m_router->closed(m_entryId) : QtFuture::makeReadyFuture(QVariant());
}

void CensoredDialog::continueWithoutVpn() { close(); }

void CensoredDialog::turnOnVpn()
{
    if (!m_startVpn)
        return;
    // With the dialog as context, the continuation is dropped if the dialog is destroyed before
    // the start completes.
    m_startVpn().then(this, [this](const Result<QString>& started) {
        if (started)
            return; // closes when the tunnel reports connected
        const QString message = started.error().localizedErrorMessage;
        close();
        SnackBarExtensions::showSnackBar(message);
        emit snackBarRequested(message);
    });
}

void CensoredDialog::setTunnelConnected(bool connected)
{
    if (connected)
        close();
}

void CensoredDialog::close()
{
    if (m_router)
        m_router->closeEntry(m_entryId);
}
