#pragma once

// The byte encodings and the signature the simulated core's records and tokens use.
#include <optional>
#include <string>

namespace sim::encoding {

// Standard base64, padded with '='.
std::string base64(const std::string& bytes);
// URL-safe base64 without padding, as in the signed tokens.
std::string base64Url(const std::string& bytes);
// Its reverse; nothing for a character outside the URL-safe alphabet.
std::optional<std::string> fromBase64Url(const std::string& text);
// HMAC-SHA256 of `message` under `key`, as raw bytes.
std::string hmacSha256(const std::string& key, const std::string& message);

} // namespace sim::encoding
