#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The text under `key` of a stored JSON object: "" when the key is missing or null; a
// value of another kind throws std::runtime_error.
QString jsonText(const nlohmann::ordered_json& json, const char* key);
