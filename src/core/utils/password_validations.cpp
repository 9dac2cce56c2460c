/*
 * Tests a password against a fixed list of labelled rules. isPasswordValid evaluates that same
 * list, so a rule added there counts for both the checklist and the verdict.
 */
#include "core/utils/password_validations.h"

#include <QRegularExpression>

namespace PasswordValidations {

QList<QPair<QString, bool>> validatePassword(const QString& password)
{
    static const QRegularExpression upper(QStringLiteral("[A-Z]"));
    static const QRegularExpression lower(QStringLiteral("[a-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    // Only the marks in this set count: a hyphen or an underscore does not meet the rule.
    static const QRegularExpression special(QStringLiteral("[!@#$%^&*(),.?\":{}|<>]"));
    // Outer blanks do not count towards the length: " Abcde1! " has nine characters but only seven
    // after trimming.
    const QString p = password.trimmed();
    return {
        {QStringLiteral("At least 8 characters"), p.size() >= 8},
        {QStringLiteral("Contains uppercase letter"), p.contains(upper)},
        {QStringLiteral("Contains lowercase letter"), p.contains(lower)},
        {QStringLiteral("Contains number"), p.contains(digit)},
        {QStringLiteral("Contains special character"), p.contains(special)},
    };
}

bool isPasswordValid(const QString& password)
{
    const auto rules = validatePassword(password);
    return std::all_of(rules.begin(), rules.end(), [](const auto& rule) { return rule.second; });
}

} // namespace PasswordValidations
