/*
 * Groups catalogue locations by country in two passes: the first collects the groups and counts
 * each country and city pair, the second numbers the cities whose pair occurs more than once.
 * Groups come out in order of first appearance; sortedByCountry() puts them in name order.
 */
#include "features/vpn/server_selection/location_grouping.h"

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
            // Holds a position, not a pointer, because push_back may move the groups.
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
            // Two Germany/Berlin entries become "Berlin - 1" and "Berlin - 2" in input order,
            // while a single Munich keeps its name. The pair count is looked up before the rename,
            // so the key still matches the first pass.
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
