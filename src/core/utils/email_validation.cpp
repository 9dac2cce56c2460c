#include "core/utils/email_validation.h"

#include <QRegularExpression>

namespace EmailValidation {

bool isValidEmail(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)"
        R"((?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)"));
    // A bounded length keeps the check cheap on pasted text.
    return address.size() <= 320 && pattern.match(address).hasMatch();
}

} // namespace EmailValidation
