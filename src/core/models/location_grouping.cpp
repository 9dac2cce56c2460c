#include "core/models/location_grouping.h"

#include <QHash>
#include <algorithm>

std::vector<CountryGroup> groupLocationsByCountry(const std::vector<Location_>& locations)
{
    std::vector<CountryGroup> groups;
    QHash<QString, qsizetype> groupIndex;
    for (const Location_& location : locations) {
        auto it = groupIndex.constFind(location.country);
        if (it == groupIndex.constEnd()) {
            it = groupIndex.insert(location.country, qsizetype(groups.size()));
            groups.push_back(CountryGroup{location.country, {}});
        }
        groups[size_t(*it)].locations.push_back(location);
    }

    // A country's locations are all in its group, so a country and city occur more than
    // once in the input exactly when the city occurs more than once in the group.
    for (CountryGroup& group : groups) {
        if (group.locations.size() < 2)
            continue;
        QHash<QString, int> count;
        count.reserve(qsizetype(group.locations.size()));
        for (const Location_& location : group.locations)
            ++count[location.city];
        QHash<QString, int> running;
        for (Location_& location : group.locations) {
            if (count.value(location.city) <= 1)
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
    arranged.countries = sortedByCountry(groupLocationsByCountry(locations));
    // Sorting by country and then by city is the countries in name order, each sorted by
    // city; a group is one country, so only its cities need comparing.
    arranged.byCountryAndCity.reserve(locations.size());
    for (const CountryGroup& group : arranged.countries) {
        const auto from = arranged.byCountryAndCity.insert(arranged.byCountryAndCity.end(), group.locations.begin(),
                                                           group.locations.end());
        std::stable_sort(from, arranged.byCountryAndCity.end(),
                         [](const Location_& a, const Location_& b) { return a.city < b.city; });
    }
    return arranged;
}

const Location_* CatalogueArrangement::location(const QString& tag) const
{
    for (const Location_& l : byCountryAndCity)
        if (l.tag == tag)
            return &l;
    return nullptr;
}

const CatalogueArrangement& CatalogueArranging::get() const
{
    std::call_once(m_once, [this] {
        m_arranged = arrangeLocations(m_locations);
        std::vector<Location_>().swap(m_locations);
    });
    return m_arranged;
}
