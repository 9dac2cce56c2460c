#pragma once

#include "core/common/result.h"
#include "core/common/state_container.h"
#include "halvix/protos/user.pb.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>

// The account calls of the core, one per facade operation: each forwards its arguments and
// hands back the facade's result unchanged. It keeps no data; the callers show results and
// change stored state. Besides them, the sign-out that both the account screen and the
// settings menu offer lives here, so the two behave the same.
class AuthNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(AuthNotifier)

public:
    QFuture<Result<UserResponse>> signInWithEmail(const QString& email, const QString& password);
    QFuture<Result<void>> signUpWithEmail(const QString& email, const QString& password);
    QFuture<Result<void>> startRecoveryByEmail(const QString& email);
    QFuture<Result<void>> validateRecoveryCode(const QString& email, const QString& code);
    QFuture<Result<void>> completeRecoveryByEmail(const QString& email, const QString& newPassword,
                                                  const QString& code);
    QFuture<Result<QString>> startChangeEmail(const QString& newEmail, const QString& password);
    QFuture<Result<QString>> completeChangeEmail(const QString& newEmail, const QString& password,
                                                 const QString& code);
    QFuture<Result<QString>> oAuthLogin(const QString& provider);
    QFuture<Result<UserResponse>> oAuthLoginCallback(const QString& token);
    QFuture<Result<QString>> deviceRemove(const QString& deviceId);
    QFuture<Result<UserResponse>> deleteAccount(const QString& email, const QString& password);

    // Asks "log out?" in a dialog whose "logout" button runs signOut() and closes at once.
    Q_INVOKABLE void logoutDialog();
    // Signs out the stored address under the busy overlay. On success: back to the home
    // screen, marked signed out, and the core's record kept (without the automatic sign-in
    // of this device). A failure is logged and shown in an error snack bar; the user stays
    // signed in. Completes when the core has answered.
    Q_INVOKABLE void signOut();
    QFuture<void> signOutAsync();

signals:
    // The sign-out finished: `ok` false when the core refused it.
    void signOutFinished(bool ok);

private:
    AuthNotifier() = default;
};
