#pragma once

#include "core/models/available_servers.h"

#include <QString>
#include <mutex>
#include <utility>
#include <vector>

// How catalogue locations are arranged for display.

// One country of the catalogue with its locations.
struct CountryGroup {
    QString country;
    std::vector<Location_> locations;
};

// The locations grouped by country, countries in the order of their first appearance and
// locations in input order. A country and city that occur more than once get their cities
// numbered in input order ("Berlin - 1", "Berlin - 2") so the rows can be told apart.
std::vector<CountryGroup> groupLocationsByCountry(const std::vector<Location_>& locations);

// Groups sorted by country name, comparing raw UTF-16 code units (so "Z" sorts before "a";
// no collation); the order inside a country is kept.
std::vector<CountryGroup> sortedByCountry(std::vector<CountryGroup> groups);

// The single-line name of a location: country + " - " + city.
QString locationDisplayName(const Location_& location);

// The catalogue's locations in the two arrangements the program shows them in. Arranging
// thousands of locations takes a while: it is done once per catalogue, off the UI thread
// (see CatalogueArranging), and the screens only read the result.
struct CatalogueArrangement {
    // The selection screen's: grouped by country, repeated cities numbered, countries
    // sorted by name.
    std::vector<CountryGroup> countries;
    // The tray's: every location, repeated cities numbered as above, ordered by country,
    // then city (plain code-unit comparison), ties left as they came.
    std::vector<Location_> byCountryAndCity;

    // The location with that tag as arranged (its city numbered), or nullptr.
    const Location_* location(const QString& tag) const;
};

CatalogueArrangement arrangeLocations(const std::vector<Location_>& locations);

// One catalogue's arrangement, made once, when first asked for. A worker asks for it as soon
// as the catalogue has been handed on, so the catalogue reaches the program without waiting
// for it, and the arrangement is usually ready before anything reads it; a caller that comes
// first makes it itself, and one that comes while another thread makes it waits for that.
class CatalogueArranging {
public:
    explicit CatalogueArranging(std::vector<Location_> locations) : m_locations(std::move(locations)) {}
    CatalogueArranging(const CatalogueArranging&) = delete;
    CatalogueArranging& operator=(const CatalogueArranging&) = delete;

    const CatalogueArrangement& get() const;

private:
    mutable std::once_flag m_once;
    // The catalogue's locations until they are arranged.
    mutable std::vector<Location_> m_locations;
    mutable CatalogueArrangement m_arranged;
};
