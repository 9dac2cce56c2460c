#include "core/models/json_read.h"

#include "halvix/errors.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace JsonRead {

namespace {
QString kindOf(const Json& v) { return QString::fromUtf8(v.type_name()); }
} // namespace

const Json& object(const Json& value, const char* what)
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("%1 must be an object, not %2").arg(QLatin1String(what), kindOf(value)));
    return value;
}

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
    return optionalText(obj, key).value_or(fallback);
}

double numberOr0(const Json& obj, const char* key)
{
    const Json* v = optional(obj, key);
    if (!v)
        return 0.0;
    if (!v->is_number())
        throw TypeError(QStringLiteral("\"%1\" must be a number, not %2").arg(QLatin1String(key), kindOf(*v)));
    return v->get<double>();
}

namespace {
// Builds an ordered document in one pass. The stock parser looks every new key up in its
// object, which makes an object of n keys (a catalogue's locations) cost n^2; here each
// object remembers its keys in a hash set. A repeated key still replaces the earlier value
// in its place, as the stock parser does.
class OrderedDomBuilder {
public:
    explicit OrderedDomBuilder(Json& root) : m_root(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
    bool string(Json::string_t& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json(Json::binary_t(std::move(v)))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& k)
    {
        Open& top = m_stack.back();
        auto& object = *top.value->get_ptr<Json::object_t*>();
        // Small objects are searched; large ones keep their keys in a set.
        constexpr std::size_t kSearchLimit = 16;
        if (object.size() == kSearchLimit)
            for (const auto& entry : object)
                top.keys.insert(entry.first);
        const bool seen = object.size() < kSearchLimit
                              ? std::any_of(object.begin(), object.end(), [&](const auto& e) { return e.first == k; })
                              : !top.keys.insert(k).second;
        if (!seen) {
            object.std::vector<std::pair<const std::string, Json>>::emplace_back(std::move(k), nullptr);
            m_slot = &object.back().second;
            return true;
        }
        for (auto& entry : object)
            if (entry.first == k)
                m_slot = &entry.second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        m_error = e.what();
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    struct Open {
        Json* value;
        std::unordered_set<std::string> keys;
    };

    // Where the next value goes: the root, the end of the open array, or the slot of the key.
    Json* place(Json&& value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json* top = m_stack.back().value;
        if (top->is_array()) {
            top->push_back(std::move(value));
            return &top->back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }
    bool put(Json&& value)
    {
        place(std::move(value));
        return true;
    }
    bool open(Json&& container)
    {
        m_stack.push_back(Open{place(std::move(container)), {}});
        return true;
    }
    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    Json& m_root;
    std::vector<Open> m_stack;
    Json* m_slot = nullptr;
    std::string m_error;
};
} // namespace

Json parse(const QString& text)
{
    Json root;
    OrderedDomBuilder builder(root);
    const QByteArray utf8 = text.toUtf8();
    if (!Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder))
        throw HalvixException(QStringLiteral("FormatException: ") + QString::fromStdString(builder.error()));
    return root;
}

} // namespace JsonRead
