/*
 * Builds the checklist for a new password and derives the yes-or-no answer from that same list, so
 * the two cannot disagree; a separate check flags some webmail addresses.
 */
#include "features/auth/account_rules.h"

#include "core/utils/password_validations.h"

#include <QStringList>

namespace AccountRules {

QList<QPair<QString, bool>> creationRules(const QString& password)
{
    auto rules = PasswordValidations::validatePassword(password);
    // For " abc" the trimmed text is "abc", so this row is false.
    rules.append({kNoOuterBlanks, password == password.trimmed()});
    return rules;
}

bool isNewPasswordValid(const QString& password)
{
    for (const auto& rule : creationRules(password))
        if (!rule.second)
            return false;
    return true;
}

bool isProblematicEmail(const QString& address)
{
    static const QStringList domains{QStringLiteral("@outlook.com"), QStringLiteral("@hotmail.com"),
                                     QStringLiteral("@live.com"), QStringLiteral("@msn.com")};
    for (const QString& d : domains)
        if (address.endsWith(d, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace AccountRules
