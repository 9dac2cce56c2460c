/*
 * Turns outside JSON text into a document in two passes. A raw scan first checks length and
 * bracket depth, and only text within the limits reaches the parser. The parser then sends its
 * events to a builder, which keeps a stack of open containers to know where the next value
 * belongs. read() hands back a refusal or syntax error as text, and parse() turns that text into
 * an exception.
 */
#include "core/common/bounded_json.h"

#include "halvix/errors.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace BoundedJson {

// Both kinds of bracket count alike and need not match; malformed text is left for the parser to
// refuse.
int nestingDepth(const char* data, std::size_t size, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character never ends the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                // With a limit of 64, the 65th nested bracket returns 65 at once, which the caller
                // sees as over the limit.
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            // Stray closers must not take the depth below zero, or "]][[" would measure 0 instead
            // of 2.
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

std::optional<QString> rejection(QByteArrayView utf8, Limits limits)
{
    // Text of exactly maxBytes passes. Testing the length first spares overlong text the scan.
    if (std::size_t(utf8.size()) > limits.maxBytes)
        return QStringLiteral("JSON text longer than %1 bytes").arg(limits.maxBytes);
    if (nestingDepth(utf8.data(), std::size_t(utf8.size()), limits.maxDepth) > limits.maxDepth)
        return QStringLiteral("JSON text nested deeper than %1 levels").arg(limits.maxDepth);
    return std::nullopt;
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

    // Chooses the slot that place() fills with the value that follows this key.
    bool key(Json::string_t& k)
    {
        Open& top = m_stack.back();
        auto& object = *top.value->get_ptr<Json::object_t*>();
        // Small objects are searched; large ones keep their keys in a set.
        constexpr std::size_t kSearchLimit = 16;
        // At 16 entries the set is filled from the object; from then on insert() both tests and
        // records each key, so the set stays complete. A repeated key at that size fills it again
        // without effect.
        if (object.size() == kSearchLimit)
            for (const auto& entry : object)
                top.keys.insert(entry.first);
        const bool seen = object.size() < kSearchLimit
                              ? std::any_of(object.begin(), object.end(), [&](const auto& e) { return e.first == k; })
                              : !top.keys.insert(k).second;
        if (!seen) {
            // The set has its own copy of the key by now, so the key may be moved. Appending
            // through the vector base avoids a lookup, and the null holds the place until the
            // value arrives.
            object.std::vector<std::pair<const std::string, Json>>::emplace_back(std::move(k), nullptr);
            m_slot = &object.back().second;
            return true;
        }
        // Only a repeated key pays for this search: {"a":1,"b":2,"a":3} becomes a=3, b=2, in that
        // order.
        for (auto& entry : object)
            if (entry.first == k)
                m_slot = &entry.second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        // Returning false stops the parser; the message is kept for read().
        m_error = e.what();
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    struct Open {
        // Points into the parent container, which gains no members while this one is open, so the
        // address stays valid.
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
        // The container is placed in its parent before it is pushed; afterwards it is the top
        // itself and receives the values that follow.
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
    // Good only for the value right after key(), since a later append to the object may move its
    // members.
    Json* m_slot = nullptr;
    std::string m_error;
};
} // namespace

std::expected<Json, QString> read(QByteArrayView utf8, Limits limits)
{
    if (auto rejected = rejection(utf8, limits))
        return std::unexpected(std::move(*rejected));
    Json root;
    OrderedDomBuilder builder(root);
    // The builder writes straight into root, so a failed parse may leave it half built; it is then
    // dropped and only the error is returned.
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &builder))
        return std::unexpected(QStringLiteral("Not valid JSON: ") + QString::fromStdString(builder.error()));
    return root;
}

Json parse(QByteArrayView utf8, Limits limits)
{
    auto document = read(utf8, limits);
    if (!document)
        throw HalvixException(document.error());
    return std::move(*document);
}

// The temporary UTF-8 buffer lives until the inner call returns, and the document keeps its own
// copies of the strings.
Json parse(const QString& text, Limits limits) { return parse(QByteArrayView(text.toUtf8()), limits); }

} // namespace BoundedJson
