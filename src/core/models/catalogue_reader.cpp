// The catalogue answer read in one pass over its text, straight into the typed record. A
// catalogue of thousands of locations would otherwise be decoded twice: once into a JSON
// document and once more from the document into the record. The result is the one the
// document readers give (AvailableServers::fromJson after JsonRead::parse): the same values,
// the same first error in the same words, a repeated key replacing the earlier value in its
// place, and an "error" key at the top making the whole answer an error.
#include "core/models/available_servers.h"

#include "core/models/location_grouping.h"

#include "halvix/errors.h"

#include <QHash>
#include <memory>
#include <string>
#include <tuple>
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
        if (m_skip)
            return true;
        const Slot slot = takeSlot();
        if (TextField* field = textField(slot)) {
            *field = TextField{QString::fromStdString(v), nullptr, true};
            return true;
        }
        if (slot == Slot::errorValue) {
            m_errorValue = Json(std::move(v));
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
            openLocation(QString::fromStdString(k));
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
        servers.arrangement = std::make_shared<const CatalogueArrangement>(arrangeLocations(body.locations));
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
};

CatalogueAnswer readText(QByteArrayView utf8)
{
    CatalogueReader reader;
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &reader))
        throw HalvixException(QStringLiteral("FormatException: ") + reader.parseError().value_or(QString()));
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
