/*
 * Answers the menu's properties from the settings holder, the home holder's account and two flags
 * kept here, and turns each tap into a route push or a service call. The flags come from the
 * stored account record and are renewed only by refresh(), while the other values are read live on
 * each call. A settings change and a refresh both end in changed(), the one signal behind all the
 * properties, so QML reads them again together. Failures of the account read, a route push, the
 * update check and link opening are caught here and logged instead of reaching the caller.
 */
#include "features/setting/setting_menu_model.h"

#include "core/common/app_secrets.h"
#include "core/common/service_locator.h"
#include "core/common/stack_trace.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/locale_codes.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"
#include "features/auth/auth_notifier.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"
#include "halvix/failures.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QPointer>

namespace {
const QString kFarwindUrlSetting = QStringLiteral("FARWIND_PROJECT_URL");
}

// The router may be unregistered; the null pointer passed on then is tested before each use. The
// services need no such test, because fromRegistry() falls back to its own implementation.
SettingMenuModel::SettingMenuModel(QObject* parent)
    : SettingMenuModel(SettingServices::fromRegistry(),
                       sl().isRegistered<AppRouter>() ? sl().get<AppRouter>() : nullptr, parent)
{
}

SettingMenuModel::SettingMenuModel(std::shared_ptr<SettingServices> services, std::shared_ptr<AppRouter> router,
                                   QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_router(std::move(router))
{
    connect(m_services->settings(), &AppSettingNotifier::settingChanged, this, &SettingMenuModel::changed);
    // Passing this model as the receiver ties the subscription to its lifetime, so the lambda
    // cannot run on a destroyed model.
    m_services->watchAccount(this, [this] { refresh(); });
    refresh();
}

SettingMenuModel::~SettingMenuModel() = default;

QString SettingMenuModel::accountEmail() const { return m_services->accountEmail(); }

// True hides both the sign-in and the logout card, whatever userLoggedIn says. When it is false
// exactly one card shows: with no stored record and userLoggedIn false, showSignIn() is true and
// showLogout() is false.
bool SettingMenuModel::registeredWithoutPassword() const { return m_hasUser && m_unpassRegistered; }

bool SettingMenuModel::showSignIn() const
{
    return !m_services->settings()->userLoggedIn() && !registeredWithoutPassword();
}

bool SettingMenuModel::showLogout() const
{
    return m_services->settings()->userLoggedIn() && !registeredWithoutPassword();
}

QString SettingMenuModel::languageName() const { return LocaleCodes::displayLanguage(m_services->settings()->locale()); }

QString SettingMenuModel::appearanceKey() const { return appearanceModeLabel(m_services->settings()->themeMode()); }

QString SettingMenuModel::appearanceModeLabel(const QString& themeMode)
{
    if (themeMode == QLatin1String("light") || themeMode == QLatin1String("dark"))
        return themeMode;
    return QStringLiteral("system");
}

void SettingMenuModel::refresh()
{
    // Stays empty when the read below throws, so a failed read counts as no account: both flags
    // turn false and changed() is still emitted.
    std::optional<UserResponse> user;
    try {
        user = m_services->storedUser();
    } catch (...) {
        appLogger().error(QStringLiteral("Could not read the stored account"), describeException(std::current_exception()));
    }
    m_hasUser = user.has_value();
    // The optional is tested first because reading through an empty one is undefined behaviour.
    m_unpassRegistered = user && user->legacyuserdata().unpassregistered();
    emit changed();
}

void SettingMenuModel::navigate(const QString& path)
{
    // Without a router a tap on a page entry does nothing and logs nothing.
    if (!m_router)
        return;
    try {
        m_router->pushPath(path);
    } catch (...) {
        appLogger().error(QStringLiteral("Could not open ") + path, describeException(std::current_exception()));
    }
}

void SettingMenuModel::settingMenuTap(Entry entry)
{
    // There is no default branch, so a compiler with switch warnings on can point out an entry
    // added to the enum but not handled here.
    switch (entry) {
    case Entry::account:
        // The record may have changed since the last read, so the flag is renewed before it picks
        // the page. The stored record decides, not userLoggedIn: a kept record opens the account
        // page even while signed out.
        refresh();
        navigate(m_hasUser ? QStringLiteral("/account") : QStringLiteral("/sign-in-email"));
        return;
    case Entry::signIn:
        navigate(QStringLiteral("/sign-in-email"));
        return;
    case Entry::vpnSetting:
        navigate(QStringLiteral("/vpn-setting"));
        return;
    case Entry::language:
        navigate(QStringLiteral("/language"));
        return;
    case Entry::appearance:
        navigate(QStringLiteral("/appearance"));
        return;
    case Entry::support:
        navigate(QStringLiteral("/support"));
        return;
    case Entry::checkForUpdates:
        checkForUpdates();
        return;
    }
}

void SettingMenuModel::tap(const QString& entry)
{
    bool ok = false;
    // An unknown name yields -1 and sets ok to false, which keeps a value outside the enum from
    // being cast to Entry. For example "vpnSetting" gives 2.
    const int value = QMetaEnum::fromType<Entry>().keyToValue(entry.toLatin1().constData(), &ok);
    if (ok)
        settingMenuTap(Entry(value));
}

void SettingMenuModel::checkForUpdates()
{
    try {
        // The snack bar follows whenever this returns without throwing, which includes the case
        // where no updater is registered.
        m_services->checkForUpdates();
        // Nothing to download here: the desktop's package manager brings new versions.
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("updates_from_package_manager")));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        appLogger().error(QStringLiteral("Error checking for updates: ") + errorText(error), std::nullopt,
                          currentStackTrace());
        // The log entry is written in either case; only the dialog depends on a router.
        if (m_router)
            AppDialog::errorDialog(*m_router, i18n(QStringLiteral("error")), localizedDescription(error));
    }
}

void SettingMenuModel::openDeveloperMode() { navigate(QStringLiteral("/developer-mode")); }

void SettingMenuModel::askLogout() { StateContainer::instance().read<AuthNotifier>()->logoutDialog(); }

void SettingMenuModel::openFarwind()
{
    const QString url = AppSecrets::value(kFarwindUrlSetting);
    try {
        // A text that openUrl() rejects ends as a log entry, with no dialog or snack bar.
        m_services->openUrl(url);
    } catch (...) {
        appLogger().error(QStringLiteral("Could not open the Farwind page"), describeException(std::current_exception()));
    }
}
