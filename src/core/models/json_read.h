#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Strict readers for records exchanged with the core. A value of the wrong kind throws
// TypeError (halvix/errors.h) naming the key, so a malformed answer fails its operation
// instead of being read as something it is not.
namespace JsonRead {
using Json = nlohmann::ordered_json;

// The object itself; throws when it is not an object.
const Json& object(const Json& value, const char* what);
// A required text.
QString text(const Json& obj, const char* key);
// A text, or `fallback` when the key is absent or null.
QString textOr(const Json& obj, const char* key, const QString& fallback);
// A text, or none when the key is absent or null.
std::optional<QString> optionalText(const Json& obj, const char* key);
// Any number as a double, or 0 when the key is absent or null.
double numberOr0(const Json& obj, const char* key);
// The value under `key` when present and not null, else nullptr.
const Json* optional(const Json& obj, const char* key);
// Decodes a text as JSON; throws HalvixException for text that is not JSON.
Json parse(const QString& text);
} // namespace JsonRead
