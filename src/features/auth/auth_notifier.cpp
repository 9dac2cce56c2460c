/*
 * Passes the account requests on to the core service and returns its futures as they are, so
 * waiting, error display and stored state are left to the callers. Sign-out is the exception: the
 * dialog's button leads to signOut, which runs the shared sign-out steps and reports the outcome
 * by a signal.
 */
#include "features/auth/auth_notifier.h"

#include "core/common/service_locator.h"
#include "core/localization/i18n.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"
#include "features/auth/account_navigation.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"
#include "features/setting/sign_out.h"
#include "halvix/halvix_service.h"

QFuture<Result<UserResponse>> AuthNotifier::signInWithEmail(const QString& email, const QString& password)
{
    return halvixService().login(email, password);
}

QFuture<Result<void>> AuthNotifier::signUpWithEmail(const QString& email, const QString& password)
{
    return halvixService().signUp(email, password);
}

QFuture<Result<void>> AuthNotifier::startRecoveryByEmail(const QString& email)
{
    return halvixService().startRecoveryByEmail(email);
}

// Sets no password: completeRecoveryByEmail takes the code once more along with the new one.
QFuture<Result<void>> AuthNotifier::validateRecoveryCode(const QString& email, const QString& code)
{
    return halvixService().validateRecoveryCode(email, code);
}

QFuture<Result<void>> AuthNotifier::completeRecoveryByEmail(const QString& email, const QString& newPassword,
                                                            const QString& code)
{
    return halvixService().completeRecoveryByEmail(email, newPassword, code);
}

QFuture<Result<QString>> AuthNotifier::startChangeEmail(const QString& newEmail, const QString& password)
{
    return halvixService().startChangeEmail(newEmail, password);
}

QFuture<Result<QString>> AuthNotifier::completeChangeEmail(const QString& newEmail, const QString& password,
                                                           const QString& code)
{
    return halvixService().completeChangeEmail(newEmail, password, code);
}

// Yields the provider's login address as text; the token that comes of that login goes to
// oAuthLoginCallback, which yields the user's record.
QFuture<Result<QString>> AuthNotifier::oAuthLogin(const QString& provider)
{
    return halvixService().getOAuthLoginUrl(provider);
}

QFuture<Result<UserResponse>> AuthNotifier::oAuthLoginCallback(const QString& token)
{
    return halvixService().oAuthLoginCallback(token);
}

QFuture<Result<QString>> AuthNotifier::deviceRemove(const QString& deviceId)
{
    return halvixService().deviceRemove(deviceId);
}

QFuture<Result<UserResponse>> AuthNotifier::deleteAccount(const QString& email, const QString& password)
{
    return halvixService().deleteAccount(email, password);
}

void AuthNotifier::logoutDialog()
{
    auto router = sl().get<AppRouter>();
    // "Not now" only closes the dialog. The router is captured by value, so each button can close
    // its own entry by id.
    AppDialog::customDialog(*router,
                            AccountNavigation::dialogContent(i18n(QStringLiteral("logout")),
                                                             i18n(QStringLiteral("logout_message"))),
                            {{i18n(QStringLiteral("not_now")), [router](int id) { router->closeEntry(id); },
                              DialogAction::Style::secondary},
                             {i18n(QStringLiteral("logout")), [this, router](int id) {
                                  // Returns as soon as the request has started, so the dialog
                                  // closes without waiting for the core.
                                  signOut();
                                  router->closeEntry(id);
                              }}});
}

// Drops the future, as QML has no use for it; the outcome is still announced by signOutFinished.
void AuthNotifier::signOut() { signOutAsync(); }

QFuture<void> AuthNotifier::signOutAsync()
{
    // Services and router are looked up on each call. The signal is emitted inside the
    // continuation, so its listeners are told before the returned future finishes, and this object
    // as context makes it run in its own thread.
    return SignOut::run(SettingServices::fromRegistry(), sl().get<AppRouter>()).then(this, [this](bool ok) {
        emit signOutFinished(ok);
    });
}
