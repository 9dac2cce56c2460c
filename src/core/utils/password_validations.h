#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The rules a new account password must meet, in the order the form lists them.
namespace PasswordValidations {

// One (label, met) pair per rule, for the checklist under the field; the password is trimmed
// first, as the account form trims it before sending.
QList<QPair<QString, bool>> validatePassword(const QString& password);
bool isPasswordValid(const QString& password);

} // namespace PasswordValidations
