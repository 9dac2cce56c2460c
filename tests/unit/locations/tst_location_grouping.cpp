#include "core/models/location_grouping.h"

#include <QTest>

namespace {

Location_ loc(const QString& country, const QString& city, const QString& tag)
{
    Location_ l;
    l.country = country;
    l.countryCode = country.left(2).toUpper();
    l.city = city;
    l.latitude = 1.5;
    l.longitude = -2.5;
    l.tag = tag;
    l.protocol = tag.section(QLatin1Char('-'), 0, 0);
    return l;
}

// "Country: city|city; Country: city" — one line that shows order and numbering at once.
QString describe(const std::vector<CountryGroup>& groups)
{
    QStringList parts;
    for (const CountryGroup& g : groups) {
        QStringList cities;
        for (const Location_& l : g.locations)
            cities << l.city;
        parts << g.country + QStringLiteral(": ") + cities.join(QLatin1Char('|'));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

class TestLocationGrouping : public QObject {
    Q_OBJECT

private slots:
    void groupsByCountryAndNumbersRepeatedCities_data()
    {
        QTest::addColumn<std::vector<Location_>>("input");
        QTest::addColumn<QString>("grouped");

        QTest::newRow("repeated city numbered, first-appearance order")
            << std::vector<Location_>{loc("Germany", "Berlin", "wg-ber-1"), loc("France", "Paris", "wg-par-1"),
                                      loc("Germany", "Frankfurt", "wg-fra-1"), loc("Germany", "Berlin", "vl-ber-2")}
            << QStringLiteral("Germany: Berlin - 1|Frankfurt|Berlin - 2; France: Paris");
        QTest::newRow("same city in two countries is not a repeat")
            << std::vector<Location_>{loc("Canada", "London", "a"), loc("Britain", "London", "b")}
            << QStringLiteral("Canada: London; Britain: London");
        QTest::newRow("three in one city, each numbered once")
            << std::vector<Location_>{loc("Japan", "Tokyo", "a"), loc("Japan", "Tokyo", "b"), loc("Japan", "Tokyo", "c")}
            << QStringLiteral("Japan: Tokyo - 1|Tokyo - 2|Tokyo - 3");
        QTest::newRow("empty city repeated") << std::vector<Location_>{loc("Chile", "", "a"), loc("Chile", "", "b")}
                                             << QStringLiteral("Chile:  - 1| - 2");
        QTest::newRow("nothing") << std::vector<Location_>{} << QString();
    }

    void groupsByCountryAndNumbersRepeatedCities()
    {
        QFETCH(std::vector<Location_>, input);
        QFETCH(QString, grouped);
        QCOMPARE(describe(groupLocationsByCountry(input)), grouped);
    }

    void numberingKeepsEveryOtherField()
    {
        const auto groups = groupLocationsByCountry({loc("Germany", "Berlin", "wg-ber-1"), loc("Germany", "Berlin", "vl-ber-2")});
        Location_ expected = loc("Germany", "Berlin - 2", "vl-ber-2");
        QCOMPARE(groups.at(0).locations.at(1), expected);
    }

    void countriesSortInCodeUnitOrder_data()
    {
        QTest::addColumn<QStringList>("countries");
        QTest::addColumn<QString>("sorted");
        QTest::newRow("upper case before lower case") << QStringList{"austria", "Brazil"} << "Brazil: x; austria: x";
        QTest::newRow("plain alphabetical") << QStringList{"Germany", "France", "Austria"}
                                            << "Austria: x; France: x; Germany: x";
        // No locale rules: an accented capital sorts after every ASCII letter.
        QTest::newRow("accented after ASCII") << QStringList{"Österreich", "zambia", "Oman"}
                                              << "Oman: x; zambia: x; Österreich: x";
    }

    void countriesSortInCodeUnitOrder()
    {
        QFETCH(QStringList, countries);
        QFETCH(QString, sorted);
        std::vector<Location_> input;
        for (const QString& c : countries)
            input.push_back(loc(c, "x", c));
        QCOMPARE(describe(sortedByCountry(groupLocationsByCountry(input))), sorted);
    }

    void sortingKeepsCityOrderInsideCountry()
    {
        const auto groups = sortedByCountry(groupLocationsByCountry(
            {loc("Germany", "Frankfurt", "a"), loc("France", "Paris", "b"), loc("Germany", "Berlin", "c")}));
        QCOMPARE(describe(groups), QStringLiteral("France: Paris; Germany: Frankfurt|Berlin"));
    }

    void displayNameJoinsCountryAndCity()
    {
        QCOMPARE(locationDisplayName(loc("Germany", "Berlin", "x")), QStringLiteral("Germany - Berlin"));
        QCOMPARE(locationDisplayName(loc("Germany", "", "x")), QStringLiteral("Germany - "));
    }
};

QTEST_GUILESS_MAIN(TestLocationGrouping)
#include "tst_location_grouping.moc"
