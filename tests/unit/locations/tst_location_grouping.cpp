/*
 * Pins down how a flat list of locations becomes what the screen and the tray show. Locations are
 * first grouped by country, with cities that repeat inside a country numbered, and the groups can
 * then be sorted by country; arrangeLocations() gives the screen's groups and the tray's flat list
 * together, plus a lookup by tag. Most cases are table rows whose expected value is one line of
 * text, so that a wrong order or number is readable in the failure message.
 */
#include "core/models/location_grouping.h"

#include <QTest>

namespace {

// The code is just the first two letters in upper case, so "Germany" gets "GE" and not its real
// country code. The coordinates are non-zero so that a location rebuilt without them differs from
// the expected one.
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
    // Only country and city reach the text; tags and the remaining fields need checks of their
    // own.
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

        // Berlin occurs twice in Germany, so its first entry is numbered too, while Frankfurt
        // stays plain and keeps its place between them. France comes second because its first
        // location does.
        QTest::newRow("repeated city numbered, first-appearance order")
            << std::vector<Location_>{loc("Germany", "Berlin", "wg-ber-1"), loc("France", "Paris", "wg-par-1"),
                                      loc("Germany", "Frankfurt", "wg-fra-1"), loc("Germany", "Berlin", "vl-ber-2")}
            << QStringLiteral("Germany: Berlin - 1|Frankfurt|Berlin - 2; France: Paris");
        // Repeats are counted per country, so neither London gets a number.
        QTest::newRow("same city in two countries is not a repeat")
            << std::vector<Location_>{loc("Canada", "London", "a"), loc("Britain", "London", "b")}
            << QStringLiteral("Canada: London; Britain: London");
        QTest::newRow("three in one city, each numbered once")
            << std::vector<Location_>{loc("Japan", "Tokyo", "a"), loc("Japan", "Tokyo", "b"), loc("Japan", "Tokyo", "c")}
            << QStringLiteral("Japan: Tokyo - 1|Tokyo - 2|Tokyo - 3");
        // An empty name is counted like any other. The suffix " - 1" brings its own space, hence
        // the two spaces after the colon.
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
        // Compares the whole second location: only the city may change, so the tag must still be
        // "vl-ber-2" and the protocol "vl".
        const auto groups = groupLocationsByCountry({loc("Germany", "Berlin", "wg-ber-1"), loc("Germany", "Berlin", "vl-ber-2")});
        Location_ expected = loc("Germany", "Berlin - 2", "vl-ber-2");
        QCOMPARE(groups.at(0).locations.at(1), expected);
    }

    void countriesSortInCodeUnitOrder_data()
    {
        QTest::addColumn<QStringList>("countries");
        QTest::addColumn<QString>("sorted");
        // "B" is 0x42 and "a" is 0x61, so Brazil comes first.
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
        // Frankfurt stays ahead of Berlin: this sort moves whole countries and leaves the cities
        // in input order.
        const auto groups = sortedByCountry(groupLocationsByCountry(
            {loc("Germany", "Frankfurt", "a"), loc("France", "Paris", "b"), loc("Germany", "Berlin", "c")}));
        QCOMPARE(describe(groups), QStringLiteral("France: Paris; Germany: Frankfurt|Berlin"));
    }

    // The arrangement the catalogue's reader makes on its worker: the screen's groups as
    // above, and the tray's list sorted by country and numbered city, ties in input order.
    void arrangementForScreenAndTray_data()
    {
        QTest::addColumn<std::vector<Location_>>("input");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("tray");
        // The tray sorts by the numbered name. After "Berlin " the hyphen (0x2D) is lower than "M"
        // (0x4D), so both numbered entries precede "Berlin Mitte". On the screen Munich stays
        // first, as in the input.
        QTest::newRow("numbered cities sort among the others")
            << std::vector<Location_>{loc("Germany", "Munich", "a"), loc("Germany", "Berlin", "b"), loc("France", "Paris", "c"),
                                      loc("Germany", "Berlin", "d"), loc("Germany", "Berlin Mitte", "e")}
            << QStringLiteral("France: Paris; Germany: Munich|Berlin - 1|Berlin - 2|Berlin Mitte")
            << QStringLiteral("c France/Paris, b Germany/Berlin - 1, d Germany/Berlin - 2, e Germany/Berlin Mitte, a Germany/Munich");
        // "b" and "B" count as different cities, so neither is numbered, and in the tray "B"
        // (0x42) puts a2 ahead of a1. The two empty Brazilian cities are numbered in input order,
        // which keeps b1 before b2.
        QTest::newRow("code-unit order, equal pairs keep input order")
            << std::vector<Location_>{loc("austria", "b", "a1"), loc("Brazil", "", "b1"), loc("Brazil", "", "b2"),
                                      loc("austria", "B", "a2")}
            << QStringLiteral("Brazil:  - 1| - 2; austria: b|B")
            << QStringLiteral("b1 Brazil/ - 1, b2 Brazil/ - 2, a2 austria/B, a1 austria/b");
        QTest::newRow("nothing") << std::vector<Location_>{} << QString() << QString();
    }

    void arrangementForScreenAndTray()
    {
        QFETCH(std::vector<Location_>, input);
        QFETCH(QString, screen);
        QFETCH(QString, tray);
        const CatalogueArrangement arranged = arrangeLocations(input);
        QCOMPARE(describe(arranged.countries), screen);
        QStringList listed;
        for (const Location_& l : arranged.byCountryAndCity)
            listed << l.tag + u' ' + l.country + u'/' + l.city;
        QCOMPARE(listed.join(QStringLiteral(", ")), tray);
        // back() on an empty vector is undefined, so the row without locations skips this lookup.
        // The unknown tag below is still tried there and must give null.
        if (!input.empty()) {
            // The pointer is checked before use because QVERIFY leaves the function on failure,
            // which keeps the next line from dereferencing null.
            const Location_* found = arranged.location(input.back().tag);
            QVERIFY(found);
            QCOMPARE(found->protocol, input.back().protocol);
        }
        QVERIFY(!arranged.location(QStringLiteral("no-such-tag")));
    }

    void displayNameJoinsCountryAndCity()
    {
        // The separator is kept even when the city is empty, so the second result ends in a hyphen
        // and a space.
        QCOMPARE(locationDisplayName(loc("Germany", "Berlin", "x")), QStringLiteral("Germany - Berlin"));
        QCOMPARE(locationDisplayName(loc("Germany", "", "x")), QStringLiteral("Germany - "));
    }
};

QTEST_GUILESS_MAIN(TestLocationGrouping)
#include "tst_location_grouping.moc"
