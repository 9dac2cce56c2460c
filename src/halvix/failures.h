#pragma once

#include "core/common/failure.h"

#include <QString>
#include <exception>

// Turning errors into what the user reads.
//
// A PlatformError's message is matched against a fixed table of substrings of the core's
// error texts, each leading to a translation key (first match wins, in any case); a
// message that matches nothing is logged and shown as the general "error_occurred" text. A StateError shows its message, an
// expected failure (HalvixException, parse errors, other runtime errors) its text form, and
// anything else the generic "error_occurred" text.

// The translation key of the first table row whose substring occurs in `message`, or "".
QString failureKeyFor(const QString& message);

// The translated text for an error text of the core (an answer or a progress message).
QString localizedCoreError(const QString& message);

// The text for the user of an error.
QString localizedDescription(const std::exception_ptr& error);
QString localizedDescription(const std::exception& error);

// The error's text form: what() for standard exceptions, "unknown error" otherwise.
QString errorText(const std::exception_ptr& error);

// A Failure whose `error` is the error's text form and whose message is its description.
Failure toFailure(const std::exception_ptr& error);
Failure toFailure(const std::exception& error);

// "Failure(error: e, localizedErrorMessage: m)".
QString failureText(const Failure& failure);
