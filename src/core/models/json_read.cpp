/*
 * Reads fields from JSON with a check of their kind before each conversion. The optional readers
 * share one lookup that treats null as absent, while the required text reader accepts neither.
 */
#include "core/models/json_read.h"

#include "core/common/bounded_json.h"
#include "halvix/errors.h"


namespace JsonRead {

namespace {
QString kindOf(const Json& v) { return QString::fromUtf8(v.type_name()); }
} // namespace

// Returns the argument itself, not a copy, so the result must not outlive it.
const Json& object(const Json& value, const char* what)
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("%1 must be an object, not %2").arg(QLatin1String(what), kindOf(value)));
    return value;
}

// The pointer refers into obj and is valid only while obj lives and that entry is not removed or
// moved.
const Json* optional(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString text(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    // A null fails here as well, reported as "not null", while an absent key is reported as "not
    // missing".
    if (it == obj.end() || !it->is_string())
        throw TypeError(QStringLiteral("\"%1\" must be a text, not %2")
                            .arg(QLatin1String(key), it == obj.end() ? QStringLiteral("missing") : kindOf(*it)));
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<QString> optionalText(const Json& obj, const char* key)
{
    const Json* v = optional(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw TypeError(QStringLiteral("\"%1\" must be a text, not %2").arg(QLatin1String(key), kindOf(*v)));
    return QString::fromStdString(v->get_ref<const std::string&>());
}

QString textOr(const Json& obj, const char* key, const QString& fallback)
{
    // The fallback does not replace an empty text, which counts as present.
    return optionalText(obj, key).value_or(fallback);
}

double numberOr0(const Json& obj, const char* key)
{
    const Json* v = optional(obj, key);
    if (!v)
        return 0.0;
    // Integers and fractions both pass, but true or "5" throws; integers beyond 2^53 may be
    // rounded in the double.
    if (!v->is_number())
        throw TypeError(QStringLiteral("\"%1\" must be a number, not %2").arg(QLatin1String(key), kindOf(*v)));
    return v->get<double>();
}

Json parse(const QString& text) { return BoundedJson::parse(text); }

} // namespace JsonRead
