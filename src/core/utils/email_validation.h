#pragma once

#include <QString>

// The one rule for e-mail addresses every form uses: the address form that web browsers
// accept for e-mail inputs (a local part of letters, digits and the marks . ! # $ % & ' * + /
// = ? ^ _ ` { | } ~ -, an at sign, and dot-separated host labels of at most 63 letters,
// digits or inner hyphens). The text is taken as typed: blanks make it invalid.
namespace EmailValidation {

bool isValidEmail(const QString& address);

} // namespace EmailValidation
