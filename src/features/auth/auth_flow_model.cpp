/*
 * Drives the account pages by checking input, calling the core through the auth notifier, and then
 * either showing the error or moving to the next page. State travels between pages as route
 * arguments, while the lasting results go to the settings (address, signed-in flag) and the home
 * record. Sign-up creates the account with a temporary password, mails a recovery code, and sets
 * the real password only after that code is accepted; password reset shares the code step, and an
 * address change has its own pair of calls. A core call shows the overlay first, and every branch
 * of its answer has to hide it again.
 */
#include "features/auth/auth_flow_model.h"

#include "core/common/common_helpers.h"
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "core/utils/email_validation.h"
#include "features/auth/account_forms.h"
#include "features/auth/account_navigation.h"
#include "features/auth/account_rules.h"
#include "features/auth/auth_notifier.h"
#include "features/home/home_notifier.h"
#include "features/setting/app_setting_notifier.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
// These accessors dereference what the container returns without a check, so the notifiers must be
// obtainable from it before a model is constructed.
AuthNotifier& auth() { return *StateContainer::instance().read<AuthNotifier>(); }
AppSettingNotifier& settings() { return *StateContainer::instance().read<AppSettingNotifier>(); }
HomeNotifier& home() { return *StateContainer::instance().read<HomeNotifier>(); }

void showOverlay() { DialogExtensions::showLoadingDialog(); }
void hideOverlay() { DialogExtensions::hideLoadingDialog(); }

// Returns a copy of the record, so a caller can keep references into it even if the notifier takes
// a new value meanwhile. No value yet gives nullopt.
std::optional<UserResponse> homeRecord()
{
    const auto& value = home().value();
    if (value.hasValue())
        return value.value();
    return std::nullopt;
}

void errorDialog(const QString& message)
{
    AppDialog::errorDialog(*sl().get<AppRouter>(), i18n(QStringLiteral("error")), message);
}

// Milliseconds between closing the deliverability notice and going on with the address, so the two
// happen in separate turns of the event loop.
constexpr int kNoticeDelayMs = 300;
} // namespace

AuthFlowModel::AuthFlowModel(QObject* parent) : QObject(parent)
{
    // The account properties draw on two sources, the address and signed-in flag from the settings
    // and the rest from the home record, so a change in either must make the pages read them
    // again.
    connect(&settings(), &AppSettingNotifier::settingChanged, this, &AuthFlowModel::accountChanged);
    connect(&home(), &HomeNotifier::changed, this, &AuthFlowModel::accountChanged);
}

// Like the other setters, this signals only on a real change, so assigning the same value again
// does not re-evaluate the bindings.
void AuthFlowModel::setEmail(const QString& v)
{
    if (v != m_email) {
        m_email = v;
        emit argsChanged();
    }
}

void AuthFlowModel::setPassword(const QString& v)
{
    if (v != m_password) {
        m_password = v;
        emit argsChanged();
    }
}

void AuthFlowModel::setHasPassword(bool v)
{
    if (v != m_hasPassword) {
        m_hasPassword = v;
        emit argsChanged();
    }
}

void AuthFlowModel::setCode(const QString& v)
{
    if (v != m_code) {
        m_code = v;
        emit argsChanged();
    }
}

// A name that maps to no flow counts as signUp. If the model is at resetPassword, such a name
// switches it to signUp and signals; if it is already at signUp, nothing happens.
void AuthFlowModel::setAuthFlowName(const QString& v)
{
    const AuthFlow flow = authFlowFromName(v).value_or(AuthFlow::signUp);
    if (flow != m_flow) {
        m_flow = flow;
        emit argsChanged();
    }
}

void AuthFlowModel::setFromChangeEmail(bool v)
{
    if (v != m_fromChangeEmail) {
        m_fromChangeEmail = v;
        emit argsChanged();
    }
}

// Keeps "no password given" apart from "empty password": with the flag unset the result is nullopt
// even if m_password holds text, and with it set an empty text is returned as a value.
std::optional<QString> AuthFlowModel::pagePassword() const
{
    return m_hasPassword ? std::optional(m_password) : std::nullopt;
}

// False both when the record lacks the mark and when there is no record yet.
bool AuthFlowModel::registered() const
{
    const auto record = homeRecord();
    return record && record->legacyuserdata().unpassregistered();
}

QString AuthFlowModel::registeredEmail() const
{
    const auto record = homeRecord();
    return record ? QString::fromStdString(record->legacyuserdata().email()) : QString();
}

// Read from the settings and not from the record, because the settings take a new address at once
// while the record waits for its next fetch.
QString AuthFlowModel::storedEmail() const { return settings().state().email; }
bool AuthFlowModel::userLoggedIn() const { return settings().state().userLoggedIn; }
bool AuthFlowModel::hasRecord() const { return homeRecord().has_value(); }

// Rows keep the order of the record. With own id "b" and devices a, b, c the removable flags are
// true, false, true; if the record names no own id, every row is removable.
QVariantList AuthFlowModel::devices() const
{
    QVariantList rows;
    const auto record = homeRecord();
    if (!record)
        return rows;
    const auto& data = record->legacyuserdata();
    for (const auto& d : data.devices()) {
        // This installation's own row is found by its device id and cannot be removed here.
        const bool own = !data.deviceid().empty() && d.id() == data.deviceid();
        rows << QVariantMap{{QStringLiteral("id"), QString::fromStdString(d.id())},
                            {QStringLiteral("name"), QString::fromStdString(d.name())},
                            {QStringLiteral("removable"), !own}};
    }
    return rows;
}

namespace {
bool isValidEmail(const QString& address) { return AccountForms::isValidEmail(address); }
bool isNewPasswordValid(const QString& password) { return AccountForms::isNewPasswordValid(password); }
bool canResetPassword(const QString& p, const QString& c) { return AccountForms::canResetPassword(p, c); }
} // namespace

// The overlay belongs to the whole program, so a request begun by another page's model counts as
// busy too.
bool AuthFlowModel::busy() { return BusyOverlayService::instance().isVisible(); }

// ---- sign-in ----

void AuthFlowModel::signInWithEmail(const QString& address)
{
    // No request is made here: the address is only checked for form and handed to the password
    // page.
    if (busy())
        return;
    if (!isValidEmail(address)) {
        SnackBarExtensions::showSnackBarError(i18n(QStringLiteral("invalid_email")));
        return;
    }
    AccountNavigation::push(routes::SignInPassword(address));
}

// The address is tested before the call because signInWithEmail would answer a bad one with an
// error, and Enter is meant to stay silent.
void AuthFlowModel::enterSignInEmail(const QString& address)
{
    if (!busy() && isValidEmail(address))
        signInWithEmail(address);
}

// AddEmail serves sign-up and the address change alike; the flow argument is what tells them apart
// in handleContinue.
void AuthFlowModel::openCreateAccount() { AccountNavigation::push(routes::AddEmail(AuthFlow::signUp)); }

// Has two uses. For an address change it only carries the password on to AddEmail; otherwise it
// signs in, and an answer that is not a success opens the device page, which may lead back here.
void AuthFlowModel::signInWithPassword(const QString& typed)
{
    const QString password = typed.trimmed();
    CommonHelpers::hideKeyboard();
    if (m_fromChangeEmail) {
        // The current password first reaches the core when the change starts.
        AccountNavigation::push(routes::AddEmail(AuthFlow::changeEmail, password));
        return;
    }
    showOverlay();
    // The property can change while the core is working, so the address that was submitted is kept
    // for the settings.
    const QString address = m_email;
    auth().signInWithEmail(address, password).then(this, [this, address, password](const Result<UserResponse>& r) {
        hideOverlay();
        // There are two ways to miss: a failed Result carries an error to show, while a Result
        // that arrived with success() false carries the devices to choose from.
        if (!r) {
            errorDialog(r.error().localizedErrorMessage);
            return;
        }
        if (r->success()) {
            // Settings and record are updated before the pages close, so the root page finds the
            // signed-in state in place.
            settings().setUserLoggedIn(true);
            settings().setEmail(address);
            home().updateUserData(*r);
            AccountNavigation::popToRoot();
            return;
        }
        appLogger().warning(QStringLiteral("Login failed for user: ") + address + QStringLiteral(", starting device flow"));
        // The response is valid only inside this callback, so the devices are copied into a list
        // of their own for the next page.
        startDeviceFlow(QList<UserResponse::Device>(r->devices().begin(), r->devices().end()), password);
    });
}

void AuthFlowModel::enterSignInPassword(const QString& typed)
{
    if (!busy() && !typed.isEmpty())
        signInWithPassword(typed);
}

// Waits for the device page to close and then repeats the sign-in with the same password. If the
// core answers with devices again, the page opens again, so several devices can be removed one
// after another.
void AuthFlowModel::startDeviceFlow(const QList<UserResponse::Device>& devices, const QString& password)
{
    AccountNavigation::push(routes::DeviceLimitReached(devices)).then(this, [this, password](const QVariant& result) {
        // Only a bool result triggers the retry; removeDeviceAndLogin closes the page with true. A
        // result of another type ends the attempt.
        if (result.typeId() == QMetaType::Bool)
            signInWithPassword(password);
    });
}

void AuthFlowModel::forgotPassword() { AccountNavigation::push(routes::ResetPasswordEmail(m_email)); }

// Runs in the device page's own model. It does not sign in itself: closing the page with true
// wakes startDeviceFlow in the password page's model, which still holds the password.
void AuthFlowModel::removeDeviceAndLogin(const QString& deviceId)
{
    if (deviceId.isEmpty())
        return;
    showOverlay();
    auth().deviceRemove(deviceId).then(this, [](const Result<QString>& r) {
        hideOverlay();
        if (!r) {
            SnackBarExtensions::showSnackBar(r.error().localizedErrorMessage);
            return;
        }
        AccountNavigation::pop(true);
    });
}

void AuthFlowModel::cancelSignIn() { AccountNavigation::popToRoot(); }

// ---- sign-up and the shared e-mail pages ----

void AuthFlowModel::addEmailContinue(const QString& typed)
{
    // For a registered account the address comes from the record and the typed text is ignored, so
    // an empty field does no harm there.
    const bool isRegistered = registered();
    const QString address = isRegistered ? registeredEmail() : typed;
    if (!isValidEmail(address))
        return;
    // The notice is for addresses typed just now; an address taken from the record goes straight
    // on.
    if (!isRegistered && AccountRules::isProblematicEmail(address)) {
        auto router = sl().get<AppRouter>();
        // The dialog's buttons may be pressed after this page's model is destroyed, so they hold a
        // guarded pointer that turns null instead of dangling.
        QPointer<AuthFlowModel> self(this);
        // "Change email" closes only the notice and leaves the page open for another address;
        // "continue anyway" carries on with the address captured here, whatever the field holds by
        // then.
        AppDialog::customDialog(
            *router,
            AccountNavigation::dialogContent(i18n(QStringLiteral("email_deliverability_notice")),
                                             i18n(QStringLiteral("email_deliverability_notice_message")),
                                             i18n(QStringLiteral("email_deliverability_notice_message_two"))),
            {{i18n(QStringLiteral("change_email")), [router](int id) { router->closeEntry(id); }},
             {i18n(QStringLiteral("continue_anyway")), [router, self, address](int id) {
                  router->closeEntry(id);
                  // The model is also the timer's context, so destroying it during the wait
                  // cancels the step. The test inside covers a model that was already gone when
                  // the button was pressed.
                  QTimer::singleShot(kNoticeDelayMs, self.data(), [self, address] {
                      if (self)
                          self->handleContinue(address);
                  });
              }}});
        return;
    }
    handleContinue(address);
}

void AuthFlowModel::enterAddEmail(const QString& address)
{
    // A registered account may submit whatever the field holds, since addEmailContinue takes the
    // address from the record.
    if (!busy() && (registered() || isValidEmail(address)))
        addEmailContinue(address);
}

void AuthFlowModel::handleContinue(const QString& address)
{
    // Catches only what is thrown while a flow is being started. A refusal by the core arrives
    // later as a failed Result and is handled in that flow's own continuation.
    try {
        if (!isValidEmail(address))
            return;
        // The address change is tested first, so registered() decides only between making a new
        // account and recovering an existing one.
        if (m_flow == AuthFlow::changeEmail) {
            appLogger().debug(QStringLiteral("Starting change email flow"));
            startChangeEmailFlow(address);
        } else if (!registered()) {
            appLogger().debug(QStringLiteral("Starting signup flow"));
            signupFlow(address);
        } else {
            // The account exists already, so there is no sign-up call and no temporary password; a
            // recovery code is enough to let the user set one.
            startForgotPasswordFlow(address, std::nullopt);
            appLogger().info(QStringLiteral("User already registered, starting forgot password flow"));
        }
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error in _handleContinue: ") + QString::fromUtf8(e.what()));
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("error_occurred")));
    }
}

// The user has not chosen a password yet, so the account is made with a generated one. It is
// passed along because confirmEmailBack needs it to delete the account if the user turns back.
void AuthFlowModel::signupFlow(const QString& address)
{
    showOverlay();
    // Made fresh for each attempt and kept only in memory and the next page's arguments.
    const QString temporary = CommonHelpers::generatePassword();
    auth().signUpWithEmail(address, temporary).then(this, [this, address, temporary](const Result<void>& r) {
        hideOverlay();
        if (r) {
            // Only the address is stored here. The signed-in flag stays untouched until
            // createPassword succeeds, and confirmEmailBack relies on it to recognise an
            // unfinished sign-up.
            settings().setEmail(address);
            startForgotPasswordFlow(address, temporary);
            return;
        }
        const QString message = r.error().localizedErrorMessage;
        // The "user exists" case is recognised by its text, so the error must carry exactly the
        // translation of this key. It alone offers a way to sign in; other errors get the plain
        // dialog.
        if (message != i18n(QStringLiteral("signup_error_user_exists"))) {
            errorDialog(message);
            return;
        }
        auto router = sl().get<AppRouter>();
        AppDialog::customDialog(*router,
                                AccountNavigation::dialogContent(i18n(QStringLiteral("create_account_error")), message),
                                {{i18n(QStringLiteral("sign_in")),
                                  [router](int id) {
                                      router->closeEntry(id);
                                      AccountNavigation::push(routes::SignInEmail());
                                  }},
                                 {i18n(QStringLiteral("ok")), [router](int id) { router->closeEntry(id); },
                                  DialogAction::Style::secondary}});
    });
}

// Asks the core to mail a code and opens the code page with the current flow. Sign-up comes here
// with its temporary password, a registered account with none.
void AuthFlowModel::startForgotPasswordFlow(const QString& address, const std::optional<QString>& password)
{
    showOverlay();
    auth().startRecoveryByEmail(address).then(this, [this, address, password](const Result<void>& r) {
        hideOverlay();
        if (!r) {
            SnackBarExtensions::showSnackBar(r.error().localizedErrorMessage);
            return;
        }
        // A password given to this page wins over the parameter. If neither exists, the code page
        // gets none, and going back from it deletes nothing.
        AccountNavigation::push(routes::ConfirmEmail(address, pagePassword() ? pagePassword() : password, m_flow));
    });
}

void AuthFlowModel::startChangeEmailFlow(const QString& address)
{
    showOverlay();
    // Copied so that the code page receives the very password this request was started with.
    const QString password = m_password;
    auth().startChangeEmail(address, password).then(this, [address, password](const Result<QString>& r) {
        hideOverlay();
        if (!r) {
            errorDialog(r.error().localizedErrorMessage);
            return;
        }
        appLogger().debug(QStringLiteral("Change email started successfully: ") + *r);
        AccountNavigation::push(routes::ConfirmEmail(address, password, AuthFlow::changeEmail));
    });
}

void AuthFlowModel::confirmCode(const QString& code)
{
    // Reset and sign-up both confirm a recovery code; a changed address is confirmed by a
    // different core call. The oauth flow has no code to confirm, so it is only logged.
    switch (m_flow) {
    case AuthFlow::resetPassword:
    case AuthFlow::signUp: validateCode(code); return;
    case AuthFlow::changeEmail: completeChangeEmail(code); return;
    case AuthFlow::oauth: break;
    }
    appLogger().error(QStringLiteral("OAuth flow should not reach this point"));
}

// This step only checks the code. The code goes on to the next page, which sends it again together
// with the new password.
void AuthFlowModel::validateCode(const QString& code)
{
    showOverlay();
    auth().validateRecoveryCode(m_email, code).then(this, [this, code](const Result<void>& r) {
        hideOverlay();
        if (!r) {
            // Tells the page about the refusal; the user stays there and can enter another code.
            emit codeRefused();
            SnackBarExtensions::showSnackBar(r.error().localizedErrorMessage);
            return;
        }
        if (m_flow == AuthFlow::resetPassword)
            AccountNavigation::push(routes::ResetPassword(m_email, code));
        else
            AccountNavigation::push(routes::CreatePassword(m_email, AuthFlow::signUp, code));
    });
}

// Unlike recovery, one call both checks the code and changes the address, so no further page
// follows. Afterwards the OK button goes back to Account, past the SignInPassword, AddEmail and
// ConfirmEmail pages that the change had opened.
void AuthFlowModel::completeChangeEmail(const QString& code)
{
    showOverlay();
    const QString address = m_email;
    auth().completeChangeEmail(address, m_password, code).then(this, [this, address](const Result<QString>& r) {
        if (!r) {
            hideOverlay();
            emit codeRefused();
            SnackBarExtensions::showSnackBar(r.error().localizedErrorMessage);
            return;
        }
        // Stored only once the core has accepted the code; until then the old address remains in
        // force.
        settings().setEmail(address);
        // The record still holds the old address; the account screen and a deletion need the
        // new one at once.
        home().fetchUserData().then(QCoreApplication::instance(), [] {
            // The overlay has stayed up since the code was sent, through the fetch as well. The
            // application object is the context, so it comes down even if this page's model has
            // gone.
            hideOverlay();
            AppDialog::dialog(*sl().get<AppRouter>(), i18n(QStringLiteral("change_email")),
                              i18n(QStringLiteral("email_updated")), i18n(QStringLiteral("ok")),
                              [](int) { AccountNavigation::popUntil(QStringLiteral("Account")); });
        });
    });
}

void AuthFlowModel::resendEmail()
{
    // A new code comes from repeating the call that sent the first one, so the flow decides which
    // call that is.
    switch (m_flow) {
    case AuthFlow::changeEmail: resendChangeEmail(); return;
    case AuthFlow::oauth: appLogger().error(QStringLiteral("OAuth flow should not reach this point")); return;
    case AuthFlow::resetPassword:
    case AuthFlow::signUp: break;
    }
    appLogger().info(QStringLiteral("Resend email for sign up to ") + m_email);
    resendCode();
}

void AuthFlowModel::resendCode()
{
    showOverlay();
    auth().startRecoveryByEmail(m_email).then(this, [](const Result<void>& r) {
        hideOverlay();
        SnackBarExtensions::showSnackBar(r ? i18n(QStringLiteral("email_resend_message")) : r.error().localizedErrorMessage);
    });
}

void AuthFlowModel::resendChangeEmail()
{
    showOverlay();
    // Starting the change again needs the current password too, so the code page must have
    // received it.
    auth().startChangeEmail(m_email, m_password).then(this, [](const Result<QString>& r) {
        hideOverlay();
        SnackBarExtensions::showSnackBar(r ? i18n(QStringLiteral("email_resend_message")) : r.error().localizedErrorMessage);
    });
}

void AuthFlowModel::confirmEmailBack()
{
    if (busy())
        return;
    // All three conditions must hold before anything is deleted. A reset arrives without a
    // password, an address change has another flow, and a registered account setting its first
    // password brings none either, so each of them simply goes back.
    if (!(m_hasPassword && !settings().state().userLoggedIn && m_flow == AuthFlow::signUp)) {
        AccountNavigation::pop();
        return;
    }
    // The account was made by this sign-up and never finished: remove it again.
    appLogger().info(QStringLiteral("Back button pressed in ConfirmEmail screen Deleting account"));
    showOverlay();
    // If the deletion fails, the page stays open and the settings keep the address, so the user
    // can try again.
    auth().deleteAccount(m_email, m_password).then(this, [](const Result<UserResponse>& r) {
        if (!r) {
            hideOverlay();
            SnackBarExtensions::showSnackBar(r.error().localizedErrorMessage);
            return;
        }
        // Takes back the address that signupFlow stored.
        settings().setEmail(QString());
        settings().setUserLoggedIn(false);
        hideOverlay();
        AccountNavigation::pop();
    });
}

// Finishes the recovery with the address, the code checked by validateCode and the chosen
// password, which replaces the temporary one. The text is sent as it is, so the caller has to have
// checked it against the rules.
void AuthFlowModel::createPassword(const QString& typed)
{
    CommonHelpers::hideKeyboard();
    showOverlay();
    auth().completeRecoveryByEmail(m_email, typed, m_code).then(this, [this](const Result<void>& r) {
        if (!r) {
            hideOverlay();
            appLogger().error(QStringLiteral("Failed to create password: ") + r.error().localizedErrorMessage);
            SnackBarExtensions::showSnackBarError(r.error().localizedErrorMessage);
            return;
        }
        appLogger().info(QStringLiteral("Password created successfully"));
        // From here on the sign-up counts as finished.
        settings().setUserLoggedIn(true);
        // The new account's record (its address and this device) is what the account screen
        // and a deletion use, so it is fetched before the user can reach them.
        home().fetchUserData().then(QCoreApplication::instance(), [] {
            // Hidden only now, so the user cannot act between the password being set and the
            // record arriving.
            hideOverlay();
            AccountNavigation::popToRoot();
        });
    });
}

void AuthFlowModel::enterCreatePassword(const QString& typed)
{
    if (!busy() && isNewPasswordValid(typed))
        createPassword(typed);
}

// ---- password reset ----

void AuthFlowModel::resetPasswordNext(const QString& address)
{
    if (busy())
        return;
    // The button explains a bad address, whereas enterResetPasswordEmail filters it out beforehand
    // and says nothing.
    if (!isValidEmail(address)) {
        SnackBarExtensions::showSnackBarError(i18n(QStringLiteral("invalid_email")));
        return;
    }
    showOverlay();
    auth().startRecoveryByEmail(address).then(this, [address](const Result<void>& r) {
        hideOverlay();
        if (!r) {
            SnackBarExtensions::showSnackBarError(r.error().localizedErrorMessage);
            return;
        }
        // No password is passed, which keeps confirmEmailBack from treating this existing account
        // as an unfinished sign-up.
        AccountNavigation::push(routes::ConfirmEmail(address, std::nullopt, AuthFlow::resetPassword));
    });
}

void AuthFlowModel::enterResetPasswordEmail(const QString& address)
{
    if (!busy() && isValidEmail(address))
        resetPasswordNext(address);
}

void AuthFlowModel::resetPassword(const QString& password, const QString& confirmation)
{
    // The form is checked here, so the button and the Enter key can share this method.
    if (busy() || !canResetPassword(password, confirmation))
        return;
    CommonHelpers::hideKeyboard();
    showOverlay();
    auth().completeRecoveryByEmail(m_email, confirmation, m_code).then(this, [this](const Result<void>& r) {
        if (!r) {
            hideOverlay();
            SnackBarExtensions::showSnackBar(r.error().localizedErrorMessage);
            return;
        }
        // Setting the password of an account whose sign-up was never finished finishes it,
        // and the core then signs this device in: the fetched record makes the program agree.
        // (The application object finishes these steps: the page may be gone by then.)
        home().fetchUserData().then(QCoreApplication::instance(), [] { showPasswordUpdated(); });
    });
}

// Static and free of members, because it runs after the fetch, when the page's model may no longer
// exist. It also hides the overlay that resetPassword put up.
void AuthFlowModel::showPasswordUpdated()
{
    hideOverlay();
    auto router = sl().get<AppRouter>();
    AppDialog::customDialog(*router,
                            AccountNavigation::dialogContent(i18n(QStringLiteral("password_has_been_updated")),
                                                             i18n(QStringLiteral("password_has_been_updated_message"))),
                            {{i18n(QStringLiteral("continue")), [](int) { AccountNavigation::popToRoot(); }},
                             {i18n(QStringLiteral("sign_in")), [](int) {
                                  // Going to the root first drops the finished reset pages, so
                                  // going back from sign-in does not lead into them.
                                  AccountNavigation::popToRoot();
                                  AccountNavigation::push(routes::SignInEmail());
                              }}});
}

// ---- the account screen ----

void AuthFlowModel::changeEmail() { AccountNavigation::push(routes::SignInPassword(storedEmail(), true)); }

// Stays on the account screen, unlike removeDeviceAndLogin. The list is not edited here: the
// fetched record replaces the old one, and devices() is then read again.
void AuthFlowModel::removeDevice(const QString& deviceId)
{
    showOverlay();
    auth().deviceRemove(deviceId).then(this, [this](const Result<QString>& r) {
        if (!r) {
            hideOverlay();
            SnackBarExtensions::showSnackBar(r.error().localizedErrorMessage);
            return;
        }
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("device_removed")));
        home().fetchUserData().then(this, [] { hideOverlay(); });
    });
}

void AuthFlowModel::logout() { auth().logoutDialog(); }

void AuthFlowModel::openDeleteAccount() { AccountNavigation::push(routes::DeleteAccount()); }

void AuthFlowModel::deleteAccount(const QString& typed)
{
    if (busy() || typed.isEmpty())
        return;
    showOverlay();
    // The current address: the settings follow sign-in, sign-up and an e-mail change at once;
    // the stored record only after its next fetch.
    QString address = settings().state().email;
    // With no address in the settings, the record in local storage is asked, provided that service
    // is registered. If neither has one, the address stays empty.
    if (address.isEmpty()) {
        std::optional<UserResponse> stored;
        if (sl().isRegistered<LocalStorageService>())
            stored = sl().get<LocalStorageService>()->getUser();
        address = stored ? QString::fromStdString(stored->legacyuserdata().email()) : QString();
    }
    auth().deleteAccount(address, typed).then(this, [](const Result<UserResponse>& r) {
        hideOverlay();
        if (!r) {
            SnackBarExtensions::showSnackBarError(r.error().localizedErrorMessage);
            return;
        }
        // The settings are cleared before the record is replaced, so the pages already see a
        // signed-out user when the new record arrives.
        settings().setEmail(QString());
        settings().setUserLoggedIn(false);
        // The answer holds the record that remains after the deletion; passing false keeps this
        // update from signing the device in automatically again.
        home().updateUserData(*r, /*autoSignIn=*/false);
        AccountNavigation::popToRoot();
    });
}
