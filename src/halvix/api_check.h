#pragma once

#include "halvix/protos/user.pb.h"

#include <QString>

// The result check of the core's answers: "true", "ok", text that is not JSON, JSON that is
// not an object and an object without "error" pass. An object with "error" (whatever its
// value) is logged as "API Error: " with the value and throws PlatformError whose code and
// message are the value's text form. UI thread only (it logs).
void checkAPIError(const QString& answer);

// The text form of a JSON error value: a text as it is, anything else as JSON.
QString errorValueText(const QString& answer, bool* isErrorObject);

// Decodes the core's base64 text (standard alphabet) of an encoded UserResponse. Throws
// HalvixException when the text is not base64 or the bytes are not a valid encoding.
UserResponse decodeUserResponse(const QString& base64);
