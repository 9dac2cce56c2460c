#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The form rules the account pages show and obey, for QML as the singleton `AccountForms`.
class AccountForms : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AccountForms* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE static bool isValidEmail(const QString& address);
    // "" when valid or empty, else the translated "invalid_email".
    Q_INVOKABLE static QString emailError(const QString& address);
    // The checklist of a new password: [{key, text, met}] in display order.
    Q_INVOKABLE static QVariantList passwordCriteria(const QString& password);
    Q_INVOKABLE static bool isNewPasswordValid(const QString& password);
    // The confirmation field's error ("" when it matches).
    Q_INVOKABLE static QString confirmError(const QString& password, const QString& confirmation);
    Q_INVOKABLE static bool canResetPassword(const QString& password, const QString& confirmation);

private:
    AccountForms() = default;
};
