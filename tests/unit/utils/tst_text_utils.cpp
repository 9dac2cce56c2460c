/*
 * Checks the text helpers for domains, letter case, location labels and passwords. These are plain
 * functions from input to result, so the tests share no state and can run in any order. Most pair
 * a data table with a test that feeds one row to related helpers at once, which also shows how
 * their results agree. The tables concentrate on boundaries, such as a length just inside and just
 * outside a limit.
 */
#include "core/extensions/string_extensions.h"
#include "core/utils/domain_utils.h"
#include "core/utils/location_parsing.h"
#include "core/utils/password_validations.h"

#include <QtTest>

class TestTextUtils : public QObject {
    Q_OBJECT
private slots:
    void validatesDomainsAndAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("domain");
        QTest::addColumn<bool>("ipv4");
        QTest::newRow("domain") << "example.com" << true << false;
        // Only a single label plus suffix counts as a valid domain here, so a sub-domain is
        // refused even though it is a proper host name.
        QTest::newRow("sub-domain") << "sub.example.com" << false << false;
        QTest::newRow("leading hyphen") << "-example.com" << false << false;
        QTest::newRow("trailing hyphen") << "example-.com" << false << false;
        QTest::newRow("long suffix") << "example.comcomc" << false << false;
        // DNS allows at most 63 characters in a label. This row and the next sit on either side of
        // that limit.
        QTest::newRow("63-letter label") << QString(63, 'a') + ".io" << true << false;
        QTest::newRow("64-letter label") << QString(64, 'a') + ".io" << false << false;
        QTest::newRow("address") << "10.0.0.255" << false << true;
        QTest::newRow("number too large") << "10.0.0.256" << false << false;
        QTest::newRow("three numbers") << "10.0.0" << false << false;
        // In many regular expression dialects "$" also matches before a final line break. This row
        // and the next fail if a pattern is anchored that way.
        QTest::newRow("trailing line break") << "10.0.0.1\n" << false << false;
        QTest::newRow("domain with line break") << "example.com\n" << false << false;
    }
    void validatesDomainsAndAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, domain);
        QFETCH(bool, ipv4);
        QCOMPARE(DomainUtils::isValidDomain(text), domain);
        QCOMPARE(DomainUtils::isValidIPv4(text), ipv4);
        // The combined check must agree with the two single ones, so its expected value is derived
        // from them and needs no column.
        QCOMPARE(DomainUtils::isValidDomainOrIP(text), domain || ipv4);
    }

    void extractsTheRegistrableDomain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("domain");
        QTest::newRow("sub-domain") << "shop.example.com" << "example.com";
        QTest::newRow("registrable already") << "example.com" << "example.com";
        // Taking the last two labels would give "co.uk". The suffix has to be recognised as two
        // labels and one more kept in front of it.
        QTest::newRow("two-label suffix") << "a.b.example.co.uk" << "example.co.uk";
        QTest::newRow("news site") << "news.bbc.co.uk" << "bbc.co.uk";
        // Scheme, port, path and query are dropped, and the host is lower-cased as well as
        // shortened.
        QTest::newRow("link with path and port") << "http://Mail.Example.org:8080/inbox?x=1" << "example.org";
        // With no label in front of the suffix there is nothing to register, so the input comes
        // back unchanged, as does a single label.
        QTest::newRow("public suffix itself") << "co.uk" << "co.uk";
        QTest::newRow("single label") << "localhost" << "localhost";
        // An address is returned whole. Treated as labels it would be cut down to its last two
        // numbers.
        QTest::newRow("address") << "https://192.168.1.20/admin" << "192.168.1.20";
    }
    void extractsTheRegistrableDomain()
    {
        QFETCH(QString, text);
        QFETCH(QString, domain);
        QCOMPARE(DomainUtils::extractDomain(text), domain);
    }

    void extractDomainRefusesInvalidLinks()
    {
        // A blank inside the host or an empty text raises an error instead of returning an empty
        // domain, so callers have to be ready for the exception.
        QVERIFY_THROWS_EXCEPTION(InvalidLinkError, DomainUtils::extractDomain("exa mple.com"));
        QVERIFY_THROWS_EXCEPTION(InvalidLinkError, DomainUtils::extractDomain(""));
    }

    void changesCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("capitalized");
        QTest::addColumn<QString>("titled");
        QTest::newRow("empty") << "" << "" << "";
        // capitalize raises the first letter and leaves the rest alone, while toTitleCase also
        // lowers the other letters of each word. Both keep the two blanks, so words are not
        // re-joined with a single one.
        QTest::newRow("double blank kept") << "hELLO  wORLD" << "HELLO  wORLD" << "Hello  World";
        QTest::newRow("non-latin") << "ñandú río" << "Ñandú río" << "Ñandú Río";
    }
    void changesCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, capitalized);
        QFETCH(QString, titled);
        QCOMPARE(CapExtension::capitalize(text), capitalized);
        QCOMPARE(StringCasingExtension::toTitleCase(text), titled);
    }

    void parsesLocationLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Hyphens in the city become blanks and each part gets a capital. The next row shows that
        // words already separated by blanks do not: only the first letter of "new york" is raised.
        QTest::newRow("hyphenated city") << "sfo3 - san-francisco [US]" << "US" << "US-San Francisco";
        QTest::newRow("blank in city") << "nyc1 - new york [US]" << "US" << "US-New york";
        QTest::newRow("one word") << "fra1 - frankfurt [DE]" << "DE" << "DE-Frankfurt";
        // Without a match, code and city are both empty but the joining hyphen stays, giving "-".
        // An empty label is treated apart and gives an empty name.
        QTest::newRow("no match") << "Frankfurt" << "" << "-";
        QTest::newRow("empty") << "" << "" << "";
        // A lower-case code fails the match for the name as well, so the city is lost too.
        QTest::newRow("lower-case code") << "ams3 - amsterdam [nl]" << "" << "-";
        // With two bracketed codes both helpers must settle on the first, otherwise code and name
        // would disagree.
        QTest::newRow("first code wins") << "x - y [GB] [FR]" << "GB" << "GB-Y";
    }
    void parsesLocationLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(LocationParsing::countryCode(label), code);
        QCOMPARE(LocationParsing::locationName(label), name);
    }

    void validatesPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<bool>>("rules");
        QTest::newRow("all rules, blanks around") << "  Abcdef1!  " << QList<bool>{true, true, true, true, true};
        // Nine characters with the blanks but seven without, so the length rule fails. The row
        // above has exactly eight after trimming and passes.
        QTest::newRow("blanks do not count") << " Abcde1! " << QList<bool>{false, true, true, true, true};
        QTest::newRow("no special") << "Abcdefg1" << QList<bool>{true, true, true, true, false};
        QTest::newRow("no capital or digit") << "abcdefg?" << QList<bool>{true, false, true, false, true};
        // The underscore is not among the accepted special characters, although it is neither a
        // letter nor a digit.
        QTest::newRow("marks outside the class") << "Abcdefg1_" << QList<bool>{true, true, true, true, false};
        QTest::newRow("empty") << "" << QList<bool>{false, false, false, false, false};
    }
    void validatesPasswords()
    {
        QFETCH(QString, password);
        QFETCH(QList<bool>, rules);
        const auto result = PasswordValidations::validatePassword(password);
        // The order of these names is part of the contract: entry i of the result is matched with
        // entry i of the row's rules.
        const QStringList names{"At least 8 characters", "Contains uppercase letter", "Contains lowercase letter",
                                "Contains number", "Contains special character"};
        // Comparing the sizes first ends the test before the loop could index past the end of a
        // shorter result.
        QCOMPARE(result.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(result[i].first, names[i]);
            QCOMPARE(result[i].second, rules[i]);
        }
        // A password is valid exactly when no rule is false, so the overall check must not be
        // stricter or looser than the list.
        QCOMPARE(PasswordValidations::isPasswordValid(password), !rules.contains(false));
    }
};

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_text_utils.moc"
