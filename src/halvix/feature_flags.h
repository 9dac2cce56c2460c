#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The feature flags the core reports, by key.
enum class FeatureFlag { sentry, metrics, traces };

QString featureFlagKey(FeatureFlag flag);
// "FeatureFlag." followed by the member's name.
QString featureFlagText(FeatureFlag flag);

using FeatureMap = nlohmann::ordered_json;

namespace FeatureMapX {
// Reads a flag as on or off whatever JSON kind holds it (true, 1, "yes", "TRUE" all mean on);
// a missing flag or a value of no such meaning is off.
bool getBool(const FeatureMap& flags, FeatureFlag flag);
// Decodes the core's flag answer (depth-checked); anything that is not a JSON object gives no
// flags rather than an error, since every flag then reads as off.
FeatureMap parse(const QString& text);
} // namespace FeatureMapX
