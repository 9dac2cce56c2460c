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
// The flag's value as a boolean: a boolean is itself, a number is true when not 0, a text is
// true when lower-cased it is "true", "1" or "yes"; anything else (absent included) is false.
bool getBool(const FeatureMap& flags, FeatureFlag flag);
// The flags in a core answer: the decoded object; empty when the answer does not decode
// to a JSON object.
FeatureMap parse(const QString& text);
} // namespace FeatureMapX
