#include "core/models/location_grouping.h"

#include <QHash>
#include <algorithm>

std::vector<CountryGroup> groupLocationsByCountry(const std::vector<Location_>& locations)
{
    std::vector<CountryGroup> groups;
    QHash<QString, qsizetype> groupIndex;
    QHash<QString, int> pairCount;
    const auto pairKey = [](const Location_& l) { return l.country + QLatin1Char('/') + l.city; };

    for (const Location_& location : locations) {
        auto it = groupIndex.constFind(location.country);
        if (it == groupIndex.constEnd()) {
            it = groupIndex.insert(location.country, qsizetype(groups.size()));
            groups.push_back(CountryGroup{location.country, {}});
        }
        groups[size_t(*it)].locations.push_back(location);
        ++pairCount[pairKey(location)];
    }

    for (CountryGroup& group : groups) {
        QHash<QString, int> running;
        for (Location_& location : group.locations) {
            if (pairCount.value(pairKey(location)) <= 1)
                continue;
            const int n = ++running[location.city];
            location.city = location.city + QStringLiteral(" - ") + QString::number(n);
        }
    }
    return groups;
}

std::vector<CountryGroup> sortedByCountry(std::vector<CountryGroup> groups)
{
    // QString's operator< compares UTF-16 code units, which is the order wanted here.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CountryGroup& a, const CountryGroup& b) { return a.country < b.country; });
    return groups;
}

QString locationDisplayName(const Location_& location)
{
    return location.country + QStringLiteral(" - ") + location.city;
}

CatalogueArrangement arrangeLocations(const std::vector<Location_>& locations)
{
    CatalogueArrangement arranged;
    std::vector<CountryGroup> groups = groupLocationsByCountry(locations);
    arranged.byCountryAndCity.reserve(locations.size());
    for (const CountryGroup& group : groups)
        arranged.byCountryAndCity.insert(arranged.byCountryAndCity.end(), group.locations.begin(), group.locations.end());
    std::stable_sort(arranged.byCountryAndCity.begin(), arranged.byCountryAndCity.end(),
                     [](const Location_& a, const Location_& b) {
                         if (a.country != b.country)
                             return a.country < b.country;
                         return a.city < b.city;
                     });
    arranged.countries = sortedByCountry(std::move(groups));
    return arranged;
}

const Location_* CatalogueArrangement::location(const QString& tag) const
{
    for (const Location_& l : byCountryAndCity)
        if (l.tag == tag)
            return &l;
    return nullptr;
}
