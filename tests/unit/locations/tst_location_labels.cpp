/*
 * Checks how a region label such as "fra1 - frankfurt [DE]" yields a country code and a display
 * name, and how a single word is capitalized.
 */
#include "features/vpn/server_selection/location_labels.h"

#include <QTest>

class TestLocationLabels : public QObject {
    Q_OBJECT

private slots:
    void regionLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // The hyphen in the city becomes a blank and both words are capitalized; with a blank in
        // the label, as in the next row, only the first word is.
        QTest::newRow("hyphenated city") << "sfo3 - san-francisco [US]" << "US" << "US-San Francisco";
        QTest::newRow("blank inside a part is kept") << "nyc1 - new york [US]" << "US" << "US-New york";
        QTest::newRow("plain") << "fra1 - frankfurt [DE]" << "DE" << "DE-Frankfurt";
        // Without a match both halves are empty and the joining hyphen remains; an empty label
        // gives an empty name instead.
        QTest::newRow("no region pattern") << "Frankfurt" << "" << "-";
        QTest::newRow("lower-case code is no code") << "fra1 - frankfurt [de]" << "" << "-";
        QTest::newRow("empty") << "" << "" << "";
    }

    void regionLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(LocationLabels::countryCode(label), code);
        QCOMPARE(LocationLabels::locationName(label), name);
    }

    void capitalizeOnlyTouchesTheFirstCharacter()
    {
        QCOMPARE(LocationLabels::capitalize("wireguard"), QStringLiteral("Wireguard"));
        // The rest of the word keeps its case.
        QCOMPARE(LocationLabels::capitalize("vLESS"), QStringLiteral("VLESS"));
        QCOMPARE(LocationLabels::capitalize(""), QString());
    }
};

QTEST_GUILESS_MAIN(TestLocationLabels)
#include "tst_location_labels.moc"
