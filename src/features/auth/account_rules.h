#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The rules of the account forms that the pages must agree on.
namespace AccountRules {

// The text of the extra checklist row: a new password may not begin or end with a blank.
// Sign-in trims what is typed, so such a password could never be used to sign in.
inline const QString kNoOuterBlanks = QStringLiteral("No spaces at the start or end");

// The checklist of a password being created, in display order: the five password rules
// (on the trimmed text), then "no blanks at either end" (on the text as typed).
QList<QPair<QString, bool>> creationRules(const QString& password);
// Whether a new password meets every rule of the checklist.
bool isNewPasswordValid(const QString& password);

// The webmail domains whose delivery of our codes is unreliable (compared as typed).
bool isProblematicEmail(const QString& address);

} // namespace AccountRules
