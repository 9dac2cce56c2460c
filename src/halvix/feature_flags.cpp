/*
 * Maps each flag to the key the core uses for it and reads that key leniently from the core's JSON
 * answer. The answer's text goes through parse() first; getBool() then looks up one flag at a time
 * in the result.
 */
#include "halvix/feature_flags.h"

#include "core/common/bounded_json.h"

QString featureFlagKey(FeatureFlag flag)
{
    switch (flag) {
    case FeatureFlag::sentry: return QStringLiteral("sentry");
    case FeatureFlag::metrics: return QStringLiteral("otel.metrics");
    case FeatureFlag::traces: return QStringLiteral("otel.traces");
    }
    return {};
}

QString featureFlagText(FeatureFlag flag)
{
    switch (flag) {
    case FeatureFlag::sentry: return QStringLiteral("FeatureFlag.sentry");
    case FeatureFlag::metrics: return QStringLiteral("FeatureFlag.metrics");
    case FeatureFlag::traces: return QStringLiteral("FeatureFlag.traces");
    }
    return {};
}

namespace FeatureMapX {

bool getBool(const FeatureMap& flags, FeatureFlag flag)
{
    if (!flags.is_object())
        return false;
    const auto it = flags.find(featureFlagKey(flag).toStdString());
    if (it == flags.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // A nonzero number of either sign is on, so 1, -1 and 0.5 are on and 0 is off.
    if (it->is_number())
        return it->get<double>() != 0.0;
    if (it->is_string()) {
        // Case is ignored but the text must match whole: "Yes" is on, while "on" or "true " with a
        // space is off.
        const QString v = QString::fromStdString(it->get<std::string>()).toLower();
        return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes");
    }
    return false;
}

FeatureMap parse(const QString& text)
{
    auto parsed = BoundedJson::read(text.toUtf8());
    if (!parsed || !parsed->is_object())
        return FeatureMap::object();
    return std::move(*parsed);
}

} // namespace FeatureMapX
