#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The rules a new account password must meet, in the order the form lists them.
namespace PasswordValidations {

// Each rule's text and whether the password, without surrounding blanks, meets it:
// "At least 8 characters", "Contains uppercase letter", "Contains lowercase letter",
// "Contains number", "Contains special character".
QList<QPair<QString, bool>> validatePassword(const QString& password);
bool isPasswordValid(const QString& password);

} // namespace PasswordValidations
