#pragma once

#include "core/common/enums.h"
#include "halvix/protos/user.pb.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// What the e-mail account pages do: each page makes one and sets the route's arguments on
// it. Every core call runs under the busy overlay, which is hidden as soon as the answer is
// in and before anything else is shown. The Enter-key variants do nothing while the overlay
// is up or while the form could not be submitted. Passwords and codes are passed on only to
// the core and to the next page's route arguments; they are never logged or stored.
class AuthFlowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY argsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY argsChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword WRITE setHasPassword NOTIFY argsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY argsChanged)
    // The flow's member name ("signUp", "resetPassword", "changeEmail", "oauth").
    Q_PROPERTY(QString authFlow READ authFlowName WRITE setAuthFlowName NOTIFY argsChanged)
    Q_PROPERTY(bool fromChangeEmail READ fromChangeEmail WRITE setFromChangeEmail NOTIFY argsChanged)
    // The home record marks an account registered without a password of its own.
    Q_PROPERTY(bool registered READ registered NOTIFY accountChanged)
    Q_PROPERTY(QString registeredEmail READ registeredEmail NOTIFY accountChanged)
    // The account screen: the stored address (lower-cased for display), whether sign-out is
    // offered, and the devices [{id, name, removable}].
    Q_PROPERTY(QString storedEmail READ storedEmail NOTIFY accountChanged)
    Q_PROPERTY(QString displayEmail READ displayEmail NOTIFY accountChanged)
    Q_PROPERTY(bool userLoggedIn READ userLoggedIn NOTIFY accountChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY accountChanged)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY accountChanged)

public:
    explicit AuthFlowModel(QObject* parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString& v);
    QString password() const { return m_password; }
    void setPassword(const QString& v);
    bool hasPassword() const { return m_hasPassword; }
    void setHasPassword(bool v);
    QString code() const { return m_code; }
    void setCode(const QString& v);
    QString authFlowName() const { return enumName(m_flow); }
    void setAuthFlowName(const QString& v);
    AuthFlow flow() const { return m_flow; }
    bool fromChangeEmail() const { return m_fromChangeEmail; }
    void setFromChangeEmail(bool v);

    bool registered() const;
    QString registeredEmail() const;
    QString storedEmail() const;
    QString displayEmail() const { return storedEmail().toLower(); }
    bool userLoggedIn() const;
    bool hasRecord() const;
    QVariantList devices() const;

    // Whether the busy overlay is up (the Enter key does nothing then).
    static bool busy();

    // SignInEmail.
    Q_INVOKABLE void signInWithEmail(const QString& address);
    Q_INVOKABLE void enterSignInEmail(const QString& address);
    Q_INVOKABLE void openCreateAccount();
    // SignInPassword.
    Q_INVOKABLE void signInWithPassword(const QString& typed);
    Q_INVOKABLE void enterSignInPassword(const QString& typed);
    Q_INVOKABLE void forgotPassword();
    // DeviceLimitReached.
    Q_INVOKABLE void removeDeviceAndLogin(const QString& deviceId);
    Q_INVOKABLE void cancelSignIn();
    // AddEmail.
    Q_INVOKABLE void addEmailContinue(const QString& address);
    Q_INVOKABLE void enterAddEmail(const QString& address);
    // ConfirmEmail.
    Q_INVOKABLE void confirmCode(const QString& code);
    Q_INVOKABLE void resendEmail();
    Q_INVOKABLE void confirmEmailBack();
    // CreatePassword.
    Q_INVOKABLE void createPassword(const QString& typed);
    Q_INVOKABLE void enterCreatePassword(const QString& typed);
    // ResetPasswordEmail.
    Q_INVOKABLE void resetPasswordNext(const QString& address);
    Q_INVOKABLE void enterResetPasswordEmail(const QString& address);
    // ResetPassword.
    Q_INVOKABLE void resetPassword(const QString& password, const QString& confirmation);
    // Account.
    Q_INVOKABLE void changeEmail();
    Q_INVOKABLE void removeDevice(const QString& deviceId);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void openDeleteAccount();
    // DeleteAccount.
    Q_INVOKABLE void deleteAccount(const QString& typed);

signals:
    void argsChanged();
    void accountChanged();
    // The core refused the code on the code page (wrong, expired or tried too often).
    void codeRefused();

private:
    void startDeviceFlow(const QList<UserResponse::Device>& devices, const QString& password);
    void handleContinue(const QString& address);
    void signupFlow(const QString& address);
    void startForgotPasswordFlow(const QString& address, const std::optional<QString>& password);
    void startChangeEmailFlow(const QString& address);
    void validateCode(const QString& code);
    void completeChangeEmail(const QString& code);
    void resendCode();
    void resendChangeEmail();
    static void showPasswordUpdated();
    std::optional<QString> pagePassword() const;

    QString m_email;
    QString m_password;
    bool m_hasPassword = false;
    QString m_code;
    AuthFlow m_flow = AuthFlow::signUp;
    bool m_fromChangeEmail = false;
};
