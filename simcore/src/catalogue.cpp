/*
 * Builds a fixed list of places once and answers lookups and JSON from it. The list's order
 * carries meaning: the automatic choice takes the first entry of a country, and the very first
 * entry is the fallback. Each place has a tag that serves as its key in searches and in the JSON,
 * so tags have to stay unique. Both JSON builders describe a location through the same helper, so
 * a place looks alike in the full catalogue and in the automatic choice.
 */
#include "catalogue.h"

#include <algorithm>
#include <cctype>

namespace sim {

namespace {
// Derives the tag from the other arguments, so a row in the table can't disagree with its own tag.
// `n` tells apart rows that would otherwise share protocol, country and city. `type` is given just
// where the type differs from the protocol in the tag; null means they are the same.
Place place(const char* country, const char* cc, const char* city, double lat, double lon, const char* protocol,
            int n, const char* type = nullptr)
{
    std::string slug;
    // Spaces become hyphens and the rest is lowercased, so "New York" gives "new-york" and its row
    // gets the tag "wireguard-us-new-york-1". The cast matters because std::tolower is undefined
    // for negative char values.
    for (const char* c = city; *c; ++c)
        slug += *c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(*c)));
    std::string code = cc;
    // Only the copy is lowercased for the tag; the place keeps `cc` in upper case, which
    // autoPlace() compares against.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string tag = std::string(protocol) + "-" + code + "-" + slug + "-" + std::to_string(n);
    // The Seattle row shows the split: its tag is "wireguard-us-seattle-2" while its type is
    // "amneziawg".
    return Place{country, cc, city, lat, lon, tag, type ? type : protocol};
}
} // namespace

const std::vector<Place>& places()
{
    // A function-local static is built on the first call, safely even when threads race for it,
    // and never changes afterwards. That is why findPlace() and autoPlace() can hand out pointers
    // and references into it without a lock or a copy.
    static const std::vector<Place> list = {
        place("Germany", "DE", "Frankfurt", 50.1109, 8.6821, "vless", 1),
        place("Germany", "DE", "Frankfurt", 50.1109, 8.6821, "wireguard", 2),
        place("Germany", "DE", "Berlin", 52.52, 13.405, "shadowsocks", 1),
        place("Netherlands", "NL", "Amsterdam", 52.3676, 4.9041, "vless", 1),
        place("Netherlands", "NL", "Rotterdam", 51.9244, 4.4777, "hysteria2", 1),
        place("United States", "US", "New York", 40.7128, -74.006, "wireguard", 1),
        place("United States", "US", "Los Angeles", 34.0522, -118.2437, "vless", 1),
        place("United States", "US", "Chicago", 41.8781, -87.6298, "shadowsocks", 1),
        place("United States", "US", "Dallas", 32.7767, -96.797, "trojan", 1),
        place("United States", "US", "Seattle", 47.6062, -122.3321, "wireguard", 2, "amneziawg"),
        place("United Kingdom", "GB", "London", 51.5074, -0.1278, "vless", 1),
        place("United Kingdom", "GB", "Manchester", 53.4808, -2.2426, "trojan", 1),
        place("France", "FR", "Paris", 48.8566, 2.3522, "hysteria2", 1),
        place("France", "FR", "Marseille", 43.2965, 5.3698, "vless", 1),
        place("Japan", "JP", "Tokyo", 35.6762, 139.6503, "vless", 1),
        place("Japan", "JP", "Osaka", 34.6937, 135.5023, "shadowsocks", 1, "shadowtls"),
        place("Singapore", "SG", "Singapore", 1.3521, 103.8198, "wireguard", 1),
        place("Canada", "CA", "Toronto", 43.6532, -79.3832, "vless", 1),
        place("Canada", "CA", "Montreal", 45.5017, -73.5673, "trojan", 1),
        place("Canada", "CA", "Vancouver", 49.2827, -123.1207, "hysteria2", 1),
        place("Sweden", "SE", "Stockholm", 59.3293, 18.0686, "wireguard", 1),
        place("Finland", "FI", "Helsinki", 60.1699, 24.9384, "vless", 1),
        place("Poland", "PL", "Warsaw", 52.2297, 21.0122, "shadowsocks", 1),
        place("Spain", "ES", "Madrid", 40.4168, -3.7038, "vless", 1),
        place("Spain", "ES", "Barcelona", 41.3874, 2.1686, "trojan", 1),
        place("Italy", "IT", "Milan", 45.4642, 9.19, "hysteria2", 1),
        place("Switzerland", "CH", "Zurich", 47.3769, 8.5417, "wireguard", 1),
        place("Austria", "AT", "Vienna", 48.2082, 16.3738, "vless", 1),
        place("Turkey", "TR", "Istanbul", 41.0082, 28.9784, "shadowsocks", 1),
        place("United Arab Emirates", "AE", "Dubai", 25.2048, 55.2708, "vless", 1, "reality"),
        place("India", "IN", "Mumbai", 19.076, 72.8777, "trojan", 1),
        place("India", "IN", "Bangalore", 12.9716, 77.5946, "vless", 1),
        place("Australia", "AU", "Sydney", -33.8688, 151.2093, "wireguard", 1),
        place("Australia", "AU", "Melbourne", -37.8136, 144.9631, "hysteria2", 1),
        place("Brazil", "BR", "Sao Paulo", -23.5505, -46.6333, "vless", 1),
        place("Mexico", "MX", "Mexico City", 19.4326, -99.1332, "trojan", 1),
        place("South Korea", "KR", "Seoul", 37.5665, 126.978, "vless", 1),
        place("Hong Kong", "HK", "Hong Kong", 22.3193, 114.1694, "shadowsocks", 1),
        place("Taiwan", "TW", "Taipei", 25.033, 121.5654, "hysteria2", 1),
        place("Norway", "NO", "Oslo", 59.9139, 10.7522, "wireguard", 1),
        place("Czechia", "CZ", "Prague", 50.0755, 14.4378, "vless", 1),
        place("Romania", "RO", "Bucharest", 44.4268, 26.1025, "trojan", 1),
        place("South Africa", "ZA", "Johannesburg", -26.2041, 28.0473, "vless", 1),
        place("Kazakhstan", "KZ", "Almaty", 43.222, 76.8512, "shadowsocks", 1),
    };
    return list;
}

// Compares tags exactly, case included, in a linear scan. The pointer refers to the shared list
// and must not be deleted; an unknown or empty tag gives null, which the caller has to check.
const Place* findPlace(const std::string& tag)
{
    for (const Place& p : places())
        if (p.tag == tag)
            return &p;
    return nullptr;
}

namespace {
nlohmann::ordered_json locationJson(const Place& p)
{
    // ordered_json keeps keys in the order they are inserted, so the order of these assignments is
    // the order in the output.
    nlohmann::ordered_json j;
    j["country"] = p.country;
    j["country_code"] = p.countryCode;
    j["city"] = p.city;
    j["latitude"] = p.latitude;
    j["longitude"] = p.longitude;
    return j;
}
} // namespace

nlohmann::ordered_json catalogueJson()
{
    // Starting from explicit empty arrays and an empty object keeps the output's shape even for a
    // group without entries: it would be written as [] or {} and not as null.
    nlohmann::ordered_json endpoints = nlohmann::ordered_json::array();
    nlohmann::ordered_json outbounds = nlohmann::ordered_json::array();
    nlohmann::ordered_json locations = nlohmann::ordered_json::object();
    for (const Place& p : places()) {
        // The split goes by type and not by the tag's prefix. Seattle's tag begins with
        // "wireguard", but its type "amneziawg" puts it among the outbounds.
        const bool endpoint = p.type == "wireguard";
        (endpoint ? endpoints : outbounds).push_back({{"type", p.type}, {"tag", p.tag}});
        // Both groups share this one object, keyed by tag. A second place with the same tag would
        // overwrite the first one's location.
        locations[p.tag] = locationJson(p);
    }
    nlohmann::ordered_json body;
    body["endpoints"] = endpoints;
    body["outbounds"] = outbounds;
    body["locations"] = locations;
    return {{"halvix", body}};
}

// Always returns a place. "en_US" gives "US" and so New York, the first US row; "de", or a country
// without a row, ends at the list's first entry, Frankfurt.
const Place& autoPlace(const std::string& locale)
{
    // The nearest kind of choice a real service makes: the user's own country when served.
    const std::string country = locale.size() >= 5 ? locale.substr(3, 2) : std::string();
    for (const Place& p : places())
        if (p.countryCode == country)
            return p;
    return places().front();
}

nlohmann::ordered_json autoServerJson(const std::string& locale)
{
    const Place& p = autoPlace(locale);
    nlohmann::ordered_json j;
    j["Group"] = "auto";
    j["Tag"] = p.tag;
    j["Type"] = p.type;
    // The same type and tag pair that catalogueJson() lists for this place, so the two answers can
    // be matched by tag.
    j["Options"] = {{"type", p.type}, {"tag", p.tag}};
    j["Location"] = locationJson(p);
    return j;
}

} // namespace sim
