// The catalogue answer read in one pass over its text, straight into the typed record. A
// catalogue of thousands of locations would otherwise be decoded twice: once into a JSON
// document and once more from the document into the record. The result is the one the
// document readers give (AvailableServers::fromJson after JsonRead::parse): the same values,
// the same first error in the same words, a repeated key replacing the earlier value in its
// place, and an "error" key at the top making the whole answer an error.
#include "core/models/available_servers.h"

#include "core/common/bounded_json.h"
#include "core/models/location_grouping.h"

#include "halvix/errors.h"

#include <QHash>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
using Json = nlohmann::ordered_json;

// Kind names as the document readers word them in their errors.
constexpr const char* kNull = "null";
constexpr const char* kObject = "object";
constexpr const char* kArray = "array";
constexpr const char* kString = "string";
constexpr const char* kBoolean = "boolean";
constexpr const char* kNumber = "number";
constexpr const char* kBinary = "binary";

QString notAnObject(const char* what, const char* kind)
{
    return QStringLiteral("%1 must be an object, not %2").arg(QLatin1String(what), QLatin1String(kind));
}

QString notAText(const char* key, const char* kind)
{
    return QStringLiteral("\"%1\" must be a text, not %2").arg(QLatin1String(key), QLatin1String(kind));
}

QString notANumber(const char* key, const char* kind)
{
    return QStringLiteral("\"%1\" must be a number, not %2").arg(QLatin1String(key), QLatin1String(kind));
}

// One field as last written: its value, or the kind of a value it cannot take.
struct TextField {
    QString value;
    const char* wrongKind = nullptr;
    bool present = false;
};
struct NumberField {
    double value = 0.0;
    const char* wrongKind = nullptr;
};

struct EndpointDraft {
    TextField type;
    TextField tag;

    // Required texts, "type" before "tag".
    std::optional<QString> error() const
    {
        for (const auto& [key, field] : {std::pair{"type", &type}, std::pair{"tag", &tag}}) {
            if (!field->present)
                return notAText(key, "missing");
            if (field->wrongKind)
                return notAText(key, field->wrongKind);
        }
        return std::nullopt;
    }
};

struct LocationDraft {
    TextField country;
    TextField countryCode;
    TextField city;
    NumberField latitude;
    NumberField longitude;
    // Set when the value is not a location object at all.
    const char* notObject = nullptr;

    // In the order the fields are read: country, country_code, city, latitude, longitude.
    std::optional<QString> error() const
    {
        if (notObject)
            return notAnObject("location", notObject);
        if (country.wrongKind)
            return notAText("country", country.wrongKind);
        if (countryCode.wrongKind)
            return notAText("country_code", countryCode.wrongKind);
        if (city.wrongKind)
            return notAText("city", city.wrongKind);
        if (latitude.wrongKind)
            return notANumber("latitude", latitude.wrongKind);
        if (longitude.wrongKind)
            return notANumber("longitude", longitude.wrongKind);
        return std::nullopt;
    }
};

// A list of endpoints: its entries and the first entry that is not one.
struct EndpointList {
    std::vector<Endpoint> entries;
    std::optional<QString> error;
};

class CatalogueReader {
public:
    // `textSize`: the answer's length, from which the number of locations is guessed, so that
    // thousands of them are not moved and rehashed again and again as they come.
    explicit CatalogueReader(std::size_t textSize = 0) : m_expectedLocations(std::min<std::size_t>(textSize / 128, 1 << 16)) {}

    // The SAX interface of nlohmann::json.
    bool null()
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.null(); });
        return scalar(kNull, [] { return Json(nullptr); });
    }
    bool boolean(bool v)
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.boolean(v); });
        return scalar(kBoolean, [v] { return Json(v); });
    }
    bool number_integer(Json::number_integer_t v)
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.number_integer(v); });
        return number(double(v), [v] { return Json(v); });
    }
    bool number_unsigned(Json::number_unsigned_t v)
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.number_unsigned(v); });
        return number(double(v), [v] { return Json(v); });
    }
    bool number_float(Json::number_float_t v, const Json::string_t& text)
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.number_float(v, text); });
        return number(v, [v] { return Json(v); });
    }
    bool binary(Json::binary_t& v)
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.binary(v); });
        return scalar(kBinary, [&v] { return Json(Json::binary_t(std::move(v))); });
    }

    bool string(Json::string_t& v)
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.string(v); });
        return text(v);
    }

    // A text value, as a view of its UTF-8 bytes.
    bool text(std::string_view v)
    {
        if (m_capture) {
            std::string copy(v);
            return forward([&](auto& dom) { return dom.string(copy); });
        }
        if (m_skip)
            return true;
        const Slot slot = takeSlot();
        if (TextField* field = textField(slot)) {
            *field = TextField{slot == Slot::endpointTag ? QString::fromUtf8(v.data(), qsizetype(v.size())) : shared(v),
                               nullptr, true};
            return true;
        }
        if (slot == Slot::errorValue) {
            m_errorValue = Json(std::string(v));
            return true;
        }
        return wrongKind(slot, kString);
    }

    bool start_object(std::size_t size)
    {
        if (m_capture)
            return nest(+1, [&](auto& dom) { return dom.start_object(size); });
        if (m_skip) {
            ++m_skip;
            return true;
        }
        const Slot slot = takeSlot();
        switch (slot) {
        case Slot::root:
            m_rootIsObject = true;
            m_stack.push_back(Frame::top);
            return true;
        case Slot::body:
            resetBody();
            m_bodyKind = kObject;
            m_stack.push_back(Frame::body);
            return true;
        case Slot::endpointEntry:
            m_endpoint = EndpointDraft{};
            m_stack.push_back(Frame::endpoint);
            return true;
        case Slot::locationMap:
            resetLocations();
            m_locationsKind = kObject;
            m_stack.push_back(Frame::locationMap);
            return true;
        case Slot::location:
            m_stack.push_back(Frame::location);
            return true;
        case Slot::errorValue:
            startCapture();
            return nest(+1, [&](auto& dom) { return dom.start_object(size); });
        default:
            wrongKind(slot, kObject);
            m_skip = 1;
            return true;
        }
    }

    bool start_array(std::size_t size)
    {
        if (m_capture)
            return nest(+1, [&](auto& dom) { return dom.start_array(size); });
        if (m_skip) {
            ++m_skip;
            return true;
        }
        const Slot slot = takeSlot();
        if (slot == Slot::endpoints || slot == Slot::outbounds) {
            m_list = slot == Slot::endpoints ? &m_endpoints : &m_outbounds;
            *m_list = EndpointList{};
            listKind(slot) = kArray;
            m_stack.push_back(Frame::endpointList);
            return true;
        }
        if (slot == Slot::errorValue) {
            startCapture();
            return nest(+1, [&](auto& dom) { return dom.start_array(size); });
        }
        wrongKind(slot, kArray);
        m_skip = 1;
        return true;
    }

    bool end_object()
    {
        if (m_capture)
            return nest(-1, [&](auto& dom) { return dom.end_object(); });
        return leave();
    }
    bool end_array()
    {
        if (m_capture)
            return nest(-1, [&](auto& dom) { return dom.end_array(); });
        return leave();
    }

    bool key(Json::string_t& k)
    {
        if (m_capture)
            return forward([&](auto& dom) { return dom.key(k); });
        return name(k);
    }

    // A key, as a view of its UTF-8 bytes.
    bool name(std::string_view k)
    {
        if (m_capture) {
            std::string copy(k);
            return forward([&](auto& dom) { return dom.key(copy); });
        }
        if (m_skip)
            return true;
        switch (m_stack.back()) {
        case Frame::top:
            m_next = k == "halvix" ? Slot::body : k == "error" ? Slot::errorValue : Slot::ignored;
            break;
        case Frame::body:
            m_next = k == "endpoints" ? Slot::endpoints
                : k == "outbounds"    ? Slot::outbounds
                : k == "locations"    ? Slot::locationMap
                                      : Slot::ignored;
            break;
        case Frame::endpoint:
            m_next = k == "type" ? Slot::endpointType : k == "tag" ? Slot::endpointTag : Slot::ignored;
            break;
        case Frame::locationMap:
            openLocation(QString::fromUtf8(k.data(), qsizetype(k.size())));
            m_next = Slot::location;
            break;
        case Frame::location:
            m_next = k == "country"   ? Slot::country
                : k == "country_code" ? Slot::countryCode
                : k == "city"         ? Slot::city
                : k == "latitude"     ? Slot::latitude
                : k == "longitude"    ? Slot::longitude
                                      : Slot::ignored;
            break;
        case Frame::endpointList:
            break;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        m_parseError = QString::fromUtf8(e.what());
        return false;
    }

    const std::optional<QString>& parseError() const { return m_parseError; }
    // Whether the answer has an "error" value at the top.
    bool hasErrorValue() const { return m_errorValue.has_value(); }

    // What was read, once the whole text has been: throws as the document readers would.
    CatalogueAnswer finish()
    {
        CatalogueAnswer read;
        if (m_rootIsObject && m_errorValue) {
            // A value that is not a text reads as compact JSON with its keys sorted, the form
            // the result check gives every other call.
            read.apiError = m_errorValue->is_string()
                ? QString::fromStdString(m_errorValue->get_ref<const std::string&>())
                : QString::fromStdString(m_errorValue->dump());
            return read;
        }
        if (!m_rootIsObject)
            throw TypeError(notAnObject("catalogue", m_rootKind));
        if (m_bodyKind && m_bodyKind != kObject)
            throw TypeError(notAnObject("\"halvix\"", m_bodyKind));
        for (const auto& [key, list, kind] : {std::tuple{"endpoints", &m_endpoints, m_endpointsKind},
                                              std::tuple{"outbounds", &m_outbounds, m_outboundsKind}}) {
            if (kind && kind != kArray)
                throw TypeError(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
            if (list->error)
                throw TypeError(*list->error);
        }
        if (m_locationsKind && m_locationsKind != kObject)
            throw TypeError(notAnObject("\"locations\"", m_locationsKind));

        AvailableServers servers;
        Halvix& body = servers.halvix;
        body.endpoints = std::move(m_endpoints.entries);
        body.outbounds = std::move(m_outbounds.entries);
        body.locations.reserve(m_locations.size());
        for (std::size_t i = 0; i < m_locations.size(); ++i) {
            LocationDraft& draft = m_locations[i];
            if (const std::optional<QString> error = draft.error())
                throw TypeError(*error);
            Location_ l;
            l.country = std::move(draft.country.value);
            l.countryCode = std::move(draft.countryCode.value);
            l.city = std::move(draft.city.value);
            l.latitude = draft.latitude.value;
            l.longitude = draft.longitude.value;
            l.tag = std::move(m_locationTags[i]);
            body.locations.push_back(std::move(l));
        }
        fillProtocols(servers);
        servers.arrangement = std::make_shared<const CatalogueArranging>(body.locations);
        read.servers = std::move(servers);
        return read;
    }

private:
    enum class Frame { top, body, endpointList, endpoint, locationMap, location };
    // Where the next value goes.
    enum class Slot {
        root,
        ignored,
        errorValue,
        body,
        endpoints,
        outbounds,
        endpointEntry,
        endpointType,
        endpointTag,
        locationMap,
        location,
        country,
        countryCode,
        city,
        latitude,
        longitude,
    };
    using Capture = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

    Slot takeSlot()
    {
        if (m_stack.empty())
            return Slot::root;
        if (m_stack.back() == Frame::endpointList)
            return Slot::endpointEntry;
        return std::exchange(m_next, Slot::ignored);
    }

    // Countries, their codes, cities and endpoint types repeat across thousands of entries:
    // each distinct text is decoded once and the entries share it, rather than each making its
    // own copy.
    QString shared(std::string_view v)
    {
        if (const auto it = m_shared.find(v); it != m_shared.end())
            return it->second;
        QString text = QString::fromUtf8(v.data(), qsizetype(v.size()));
        m_shared.emplace(std::string(v), text);
        return text;
    }

    const char*& listKind(Slot slot) { return slot == Slot::endpoints ? m_endpointsKind : m_outboundsKind; }

    TextField* textField(Slot slot)
    {
        switch (slot) {
        case Slot::endpointType:
            return &m_endpoint.type;
        case Slot::endpointTag:
            return &m_endpoint.tag;
        case Slot::country:
            return &m_locations[m_location].country;
        case Slot::countryCode:
            return &m_locations[m_location].countryCode;
        case Slot::city:
            return &m_locations[m_location].city;
        default:
            return nullptr;
        }
    }

    NumberField* numberField(Slot slot)
    {
        if (slot == Slot::latitude)
            return &m_locations[m_location].latitude;
        if (slot == Slot::longitude)
            return &m_locations[m_location].longitude;
        return nullptr;
    }

    template <class MakeJson>
    bool number(double v, MakeJson make)
    {
        if (m_skip)
            return true;
        const Slot slot = takeSlot();
        if (NumberField* field = numberField(slot)) {
            *field = NumberField{v, nullptr};
            return true;
        }
        if (slot == Slot::errorValue) {
            m_errorValue = make();
            return true;
        }
        return wrongKind(slot, kNumber);
    }

    // A null, a boolean or binary data.
    template <class MakeJson>
    bool scalar(const char* kind, MakeJson make)
    {
        if (m_skip)
            return true;
        const Slot slot = takeSlot();
        if (slot == Slot::errorValue) {
            m_errorValue = make();
            return true;
        }
        return wrongKind(slot, kind);
    }

    // A value of `kind` where `slot` takes something else; null stands for an absent value
    // wherever a value may be left out.
    bool wrongKind(Slot slot, const char* kind)
    {
        const bool isNull = kind == kNull;
        switch (slot) {
        case Slot::root:
            m_rootKind = kind;
            return true;
        case Slot::body:
            resetBody();
            m_bodyKind = isNull ? nullptr : kind;
            return true;
        case Slot::endpoints:
        case Slot::outbounds:
            (slot == Slot::endpoints ? m_endpoints : m_outbounds) = EndpointList{};
            listKind(slot) = isNull ? nullptr : kind;
            return true;
        case Slot::endpointEntry:
            if (!m_list->error)
                m_list->error = notAnObject("endpoint", kind);
            return true;
        case Slot::endpointType:
        case Slot::endpointTag:
            *textField(slot) = TextField{QString(), kind, true};
            return true;
        case Slot::locationMap:
            resetLocations();
            m_locationsKind = isNull ? nullptr : kind;
            return true;
        case Slot::location:
            m_locations[m_location].notObject = kind;
            return true;
        case Slot::country:
        case Slot::countryCode:
        case Slot::city:
            *textField(slot) = isNull ? TextField{} : TextField{QString(), kind, true};
            return true;
        case Slot::latitude:
        case Slot::longitude:
            *numberField(slot) = NumberField{0.0, isNull ? nullptr : kind};
            return true;
        case Slot::errorValue:
        case Slot::ignored:
            return true;
        }
        return true;
    }

    bool leave()
    {
        if (m_skip) {
            --m_skip;
            return true;
        }
        const Frame frame = m_stack.back();
        m_stack.pop_back();
        if (frame == Frame::endpoint) {
            if (std::optional<QString> error = m_endpoint.error()) {
                if (!m_list->error)
                    m_list->error = std::move(error);
            } else {
                m_list->entries.push_back(Endpoint{std::move(m_endpoint.type.value), std::move(m_endpoint.tag.value)});
            }
        }
        return true;
    }

    void resetBody()
    {
        m_endpoints = EndpointList{};
        m_outbounds = EndpointList{};
        m_endpointsKind = m_outboundsKind = nullptr;
        resetLocations();
        m_locationsKind = nullptr;
    }

    void resetLocations()
    {
        m_locations.clear();
        m_locationTags.clear();
        m_locationIndex.clear();
        m_locations.reserve(m_expectedLocations);
        m_locationTags.reserve(m_expectedLocations);
        m_locationIndex.reserve(qsizetype(m_expectedLocations));
    }

    // A location key: a new one takes the next place, a repeated one starts its place afresh.
    void openLocation(QString tag)
    {
        const auto it = m_locationIndex.constFind(tag);
        if (it != m_locationIndex.cend()) {
            m_location = *it;
            m_locations[m_location] = LocationDraft{};
            return;
        }
        m_location = m_locations.size();
        m_locationIndex.insert(tag, m_location);
        m_locations.emplace_back();
        m_locationTags.push_back(std::move(tag));
    }

    // The top-level "error" value is kept whole, when it is a container built by the stock
    // document builder: its text form is what the caller reports.
    void startCapture()
    {
        m_errorValue.emplace();
        m_capture = std::make_unique<Capture>(*m_errorValue, false);
        m_captureDepth = 0;
    }
    template <class Step>
    bool forward(Step step)
    {
        return step(*m_capture);
    }
    template <class Step>
    bool nest(int change, Step step)
    {
        const bool ok = step(*m_capture);
        m_captureDepth += change;
        if (m_captureDepth == 0)
            m_capture.reset();
        return ok;
    }

    std::size_t m_expectedLocations = 0;
    std::vector<Frame> m_stack;
    Slot m_next = Slot::ignored;
    // Depth inside a value nobody reads.
    std::size_t m_skip = 0;
    std::optional<QString> m_parseError;

    bool m_rootIsObject = false;
    const char* m_rootKind = nullptr;
    std::optional<nlohmann::json> m_errorValue;
    std::unique_ptr<Capture> m_capture;
    int m_captureDepth = 0;

    // The kind of "halvix", "endpoints", "outbounds" and "locations" when given and not null.
    const char* m_bodyKind = nullptr;
    const char* m_endpointsKind = nullptr;
    const char* m_outboundsKind = nullptr;
    const char* m_locationsKind = nullptr;
    EndpointList m_endpoints;
    EndpointList m_outbounds;
    EndpointList* m_list = nullptr;
    EndpointDraft m_endpoint;
    std::vector<LocationDraft> m_locations;
    std::vector<QString> m_locationTags;
    QHash<QString, std::size_t> m_locationIndex;
    std::size_t m_location = 0;

    struct ViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view v) const noexcept { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, QString, ViewHash, std::equal_to<>> m_shared;
};

// A scanner for well-formed answers, several times quicker than the general parser, which
// gives the reader the very events the general parser would give. It accepts no more than
// the general parser does; whatever it does not take on (malformed text, a byte-order mark,
// unusual escapes, numbers out of range) it leaves to the general parser, which then reads
// the whole answer and words any error.
class QuickScanner {
public:
    // `maxDepth`: a text nested deeper than this is left to the general path, which refuses it.
    QuickScanner(QByteArrayView text, CatalogueReader& out, int maxDepth)
        : m_p(text.data()), m_end(text.data() + text.size()), m_out(out), m_maxDepth(std::size_t(maxDepth))
    {
    }

    // Whether the whole text was read.
    bool run()
    {
        std::vector<char> open;
        skipSpace();
        for (;;) {
            // A value.
            if (m_p == m_end)
                return false;
            // A container opens one level below the open ones (an empty one is never pushed).
            if ((*m_p == '{' || *m_p == '[') && open.size() + 1 > m_maxDepth)
                return false;
            switch (*m_p) {
            case '{':
                ++m_p;
                m_out.start_object(std::size_t(-1));
                skipSpace();
                if (m_p != m_end && *m_p == '}') {
                    ++m_p;
                    m_out.end_object();
                    break;
                }
                if (!key())
                    return false;
                open.push_back('{');
                skipSpace();
                continue;
            case '[':
                ++m_p;
                m_out.start_array(std::size_t(-1));
                skipSpace();
                if (m_p != m_end && *m_p == ']') {
                    ++m_p;
                    m_out.end_array();
                    break;
                }
                open.push_back('[');
                continue;
            case '"': {
                ++m_p;
                std::string_view text;
                if (!string(text))
                    return false;
                m_out.text(text);
                break;
            }
            case 't':
                if (!literal("true"))
                    return false;
                m_out.boolean(true);
                break;
            case 'f':
                if (!literal("false"))
                    return false;
                m_out.boolean(false);
                break;
            case 'n':
                if (!literal("null"))
                    return false;
                m_out.null();
                break;
            default:
                if (!number())
                    return false;
                break;
            }
            // After a value: the next one in its container, the container's end, or the end.
            for (;;) {
                skipSpace();
                if (open.empty())
                    return m_p == m_end;
                if (m_p == m_end)
                    return false;
                const char c = *m_p++;
                if (c == ',') {
                    skipSpace();
                    if (open.back() == '{' && !key())
                        return false;
                    skipSpace();
                    break;
                }
                if (c != (open.back() == '{' ? '}' : ']'))
                    return false;
                open.back() == '{' ? m_out.end_object() : m_out.end_array();
                open.pop_back();
            }
        }
    }

private:
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // A key and its colon.
    bool key()
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        std::string_view name;
        if (!string(name))
            return false;
        m_out.name(name);
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        skipSpace();
        return true;
    }

    bool literal(std::string_view word)
    {
        if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    static int hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u".
    bool codeUnit(char32_t& unit)
    {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex(*m_p++);
            if (digit < 0)
                return false;
            unit = unit * 16 + char32_t(digit);
        }
        return true;
    }

    static void appendUtf8(std::string& out, char32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The length of the well-formed UTF-8 sequence at m_p, or 0.
    std::size_t utf8Sequence() const
    {
        const auto byte = [&](std::ptrdiff_t i) { return m_end - m_p > i ? static_cast<unsigned char>(m_p[i]) : 0u; };
        const auto tail = [&](std::ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            const unsigned b = byte(i);
            return b >= lo && b <= hi;
        };
        const unsigned b0 = byte(0);
        if (b0 >= 0xC2 && b0 <= 0xDF)
            return tail(1) ? 2 : 0;
        if (b0 == 0xE0)
            return tail(1, 0xA0) && tail(2) ? 3 : 0;
        if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF)
            return tail(1) && tail(2) ? 3 : 0;
        if (b0 == 0xED)
            return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
        if (b0 == 0xF0)
            return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
        if (b0 >= 0xF1 && b0 <= 0xF3)
            return tail(1) && tail(2) && tail(3) ? 4 : 0;
        if (b0 == 0xF4)
            return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
        return 0;
    }

    // Skips, eight bytes at a time, the printable ASCII of a string that is neither a quote
    // nor a backslash: most of a catalogue's text. Stops at (or up to seven bytes before) the
    // first byte that needs a closer look, which the byte-by-byte reading then takes.
    void skipPlainBytes()
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        const auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
        while (m_end - m_p >= 8) {
            std::uint64_t v;
            std::memcpy(&v, m_p, 8);
            // A control byte, a quote, a backslash or a byte of a longer UTF-8 sequence. The
            // test may also flag a plain byte beside one of those, never miss one.
            if ((((v - ones * 0x20) & ~v) | zeroByte(v ^ (ones * '"')) | zeroByte(v ^ (ones * '\\')) | v) & highs)
                return;
            m_p += 8;
        }
    }

    // The rest of a string after its opening quote. A string without escapes is a view of
    // the text itself; one with escapes is decoded into m_text.
    bool string(std::string_view& view)
    {
        const char* first = m_p;
        skipPlainBytes();
        while (m_p != m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c < 0x20 || c == '"' || c == '\\')
                break;
            if (c < 0x80) {
                ++m_p;
                continue;
            }
            const std::size_t length = utf8Sequence();
            if (!length)
                return false;
            m_p += length;
        }
        if (m_p != m_end && *m_p == '"') {
            view = std::string_view(first, std::size_t(m_p - first));
            ++m_p;
            return true;
        }
        m_text.assign(first, std::size_t(m_p - first));
        if (!decode(m_text))
            return false;
        view = m_text;
        return true;
    }

    // The rest of a string with escapes, appended to `out`.
    bool decode(std::string& out)
    {
        for (;;) {
            const char* run = m_p;
            while (m_p != m_end) {
                const auto c = static_cast<unsigned char>(*m_p);
                if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80)
                    break;
                ++m_p;
            }
            out.append(run, std::size_t(m_p - run));
            if (m_p == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                const std::size_t length = utf8Sequence();
                if (!length)
                    return false;
                out.append(m_p, length);
                m_p += length;
                continue;
            }
            // An escape.
            if (m_end - m_p < 2)
                return false;
            const char e = m_p[1];
            m_p += 2;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t unit = 0;
                if (!codeUnit(unit))
                    return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!codeUnit(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, unit);
                break;
            }
            default:
                return false;
            }
        }
    }

    bool number()
    {
        const char* start = m_p;
        const bool negative = m_p != m_end && *m_p == '-';
        if (negative)
            ++m_p;
        const auto digit = [&] { return m_p != m_end && *m_p >= '0' && *m_p <= '9'; };
        if (!digit())
            return false;
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (digit())
                ++m_p;
        }
        bool whole = true;
        if (m_p != m_end && *m_p == '.') {
            whole = false;
            ++m_p;
            if (!digit())
                return false;
            while (digit())
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digit())
                return false;
            while (digit())
                ++m_p;
        }
        // Whole numbers that fit are integers, as the general parser makes them.
        if (whole) {
            if (negative) {
                std::int64_t v = 0;
                if (const auto [end, ec] = std::from_chars(start, m_p, v); ec == std::errc() && end == m_p) {
                    m_out.number_integer(v);
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                if (const auto [end, ec] = std::from_chars(start, m_p, v); ec == std::errc() && end == m_p) {
                    m_out.number_unsigned(v);
                    return true;
                }
            }
        }
        double v = 0;
        const auto [end, ec] = std::from_chars(start, m_p, v);
        if (ec != std::errc() || end != m_p)
            return false;
        static const std::string kNoText;
        m_out.number_float(v, kNoText);
        return true;
    }

    const char* m_p;
    const char* m_end;
    CatalogueReader& m_out;
    std::size_t m_maxDepth;
    std::string m_text;
};

CatalogueAnswer readText(QByteArrayView utf8)
{
    // The quick scanner keeps within the limits itself (it gives up on a text nested too deep),
    // so a well-formed catalogue is read in one pass; only a text it leaves to the general
    // parser is measured first.
    if (std::size_t(utf8.size()) <= BoundedJson::kDocument.maxBytes) {
        CatalogueReader reader(std::size_t(utf8.size()));
        // An "error" answer is left to the general parser, which keeps the value whole.
        if (QuickScanner(utf8, reader, BoundedJson::kDocument.maxDepth).run() && !reader.hasErrorValue())
            return reader.finish();
    }
    // The captured "error" value is a document of its own, which is dumped and destroyed
    // recursively: the text's nesting is bounded before any of it is read.
    if (const auto rejected = BoundedJson::rejection(utf8))
        throw HalvixException(*rejected);
    CatalogueReader reader;
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &reader))
        throw HalvixException(QStringLiteral("Not valid JSON: ") + reader.parseError().value_or(QString()));
    return reader.finish();
}
} // namespace

CatalogueAnswer readCatalogueAnswer(QByteArrayView utf8)
{
    try {
        try {
            return readText(utf8);
        } catch (const HalvixException&) {
            // The answer reaches the program as text: bytes that are not UTF-8 read as
            // replacement characters rather than failing the whole answer.
            const QByteArray repaired = QString::fromUtf8(utf8).toUtf8();
            if (repaired == utf8)
                throw;
            return readText(repaired);
        }
    } catch (...) {
        CatalogueAnswer read;
        read.failure = std::current_exception();
        return read;
    }
}
