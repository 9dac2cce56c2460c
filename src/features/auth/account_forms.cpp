/*
 * Gives QML one shared object for checking account forms. The email and password rules come from
 * EmailValidation and AccountRules; the code here turns their results into messages, checklist
 * rows and a yes or no for the reset button.
 */
#include "features/auth/account_forms.h"

#include "core/localization/i18n.h"
#include "core/utils/email_validation.h"
#include "features/auth/account_rules.h"

#include <QHash>

AccountForms* AccountForms::create(QQmlEngine*, QJSEngine*)
{
    static AccountForms* instance = new AccountForms();
    // Without this the QML engine could take ownership and delete the static instance, leaving
    // later calls with a dangling pointer.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool AccountForms::isValidEmail(const QString& address) { return EmailValidation::isValidEmail(address); }

QString AccountForms::emailError(const QString& address)
{
    // The || binds before the ?:, so an empty address gives no error even though it need not be
    // valid.
    return address.isEmpty() || isValidEmail(address) ? QString() : i18n(QStringLiteral("invalid_email"));
}

QVariantList AccountForms::passwordCriteria(const QString& password)
{
    // The checklist's own wording of each rule (not translated, like the heading).
    static const QHash<QString, QString> shown{
        {QStringLiteral("At least 8 characters"), QStringLiteral("8 or more characters")},
        {QStringLiteral("Contains uppercase letter"), QStringLiteral("1 UPPERCASE letter")},
        {QStringLiteral("Contains lowercase letter"), QStringLiteral("1 lowercase letter")},
        {QStringLiteral("Contains number"), QStringLiteral("1 number")},
        {QStringLiteral("Contains special character"), QStringLiteral("1 special character")},
    };
    QVariantList rows;
    // A rule without an entry in shown falls back to its own key as the text.
    for (const auto& [key, met] : AccountRules::creationRules(password))
        rows << QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("text"), shown.value(key, key)},
                            {QStringLiteral("met"), met}};
    return rows;
}

bool AccountForms::isNewPasswordValid(const QString& password) { return AccountRules::isNewPasswordValid(password); }

QString AccountForms::confirmError(const QString& password, const QString& confirmation)
{
    if (confirmation.isEmpty())
        return i18n(QStringLiteral("confirm_password_required"));
    if (confirmation != password)
        return i18n(QStringLiteral("passwords_do_not_match"));
    return {};
}

bool AccountForms::canResetPassword(const QString& password, const QString& confirmation)
{
    // Equality comes first, so checking the confirmation alone covers both fields.
    return !password.isEmpty() && password == confirmation && isNewPasswordValid(confirmation);
}
