#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sim {

struct Place {
    std::string country;
    std::string countryCode;
    std::string city;
    double latitude;
    double longitude;
    std::string tag;  // "<protocol>-<cc>-<city>-<n>"
    std::string type; // the outbound's type; differs from the tag's prefix for a few
};

// The service's locations, in the order the catalogue lists them.
const std::vector<Place>& places();
const Place* findPlace(const std::string& tag);

// The catalogue answer: {"halvix": {"endpoints", "outbounds", "locations"}}.
nlohmann::ordered_json catalogueJson();
// The automatic choice for a locale ("de_DE" prefers Germany), as the core reports it.
nlohmann::ordered_json autoServerJson(const std::string& locale);
const Place& autoPlace(const std::string& locale);

} // namespace sim
