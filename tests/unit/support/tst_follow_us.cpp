// The follow-us region and the tiles each region shows, and the download cards' links.
#include "core/common/app_secrets.h"
#include "features/support/follow_us_model.h"
#include "features/support/support_links.h"
#include "support/test_support.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

// Test table columns and QFETCH carry values through Qt's metatype system, so the optional text is
// declared to it.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestFollowUs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the other slots, since the tile and download links depend on these
        // settings. Clearing first keeps values from an earlier load out.
        AppSecrets::clear();
        AppSecrets::load(QStringLiteral(HALVIX_SOURCE_ASSETS_DIR "/app.env"));
    }

    void eachCountryShowsItsRegionsTiles_data()
    {
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("telegram");
        QTest::addColumn<bool>("instagram");
        QTest::addColumn<bool>("x");
        // Only three countries have a region of their own. Any other row, including an empty name
        // and a failed lookup, ends at "ALL", which has no Telegram tile.
        QTest::newRow("CN") << std::optional<QString>("CN") << "CN" << true << false << true;
        QTest::newRow("RU") << std::optional<QString>("RU") << "RU" << true << true << true;
        QTest::newRow("IR") << std::optional<QString>("IR") << "IR" << true << true << true;
        QTest::newRow("DE") << std::optional<QString>("DE") << "ALL" << false << true << true;
        QTest::newRow("no country named") << std::optional<QString>("") << "ALL" << false << true << true;
        QTest::newRow("lookup failed") << std::optional<QString>() << "ALL" << false << true << true;
    }
    void eachCountryShowsItsRegionsTiles()
    {
        QFETCH(std::optional<QString>, country);
        QFETCH(QString, region);
        QFETCH(bool, telegram);
        QFETCH(bool, instagram);
        QFETCH(bool, x);

        // The test holds the promise, so the lookup stays unanswered until the model's first state
        // has been checked.
        QPromise<std::optional<QString>> answer;
        int lookups = 0;
        FollowUsModel model([&] {
            ++lookups;
            return answer.future();
        });
        QSignalSpy changed(&model, &FollowUsModel::regionChanged);

        // The "ALL" set is drawn before the answer arrives.
        QCOMPARE(model.region(), QStringLiteral("ALL"));
        QVERIFY(model.telegramUrl().isEmpty());
        QVERIFY(!model.instagramUrl().isEmpty());
        QVERIFY(!model.xUrl().isEmpty());

        model.start();
        // A second start must not ask again, hence one lookup.
        model.start();
        QCOMPARE(lookups, 1);
        answer.start();
        answer.addResult(country);
        answer.finish();
        QTRY_COMPARE(model.region(), region);
        // In the "ALL" rows the line above passes at once, as the region already has that value.
        // The wait gives a wrong or repeated signal time to arrive before the count.
        QTest::qWait(10);
        // Answering "DE" leaves the region at "ALL" and must stay silent, while "CN" changes it
        // exactly once.
        QCOMPARE(changed.count(), region == u"ALL" ? 0 : 1);
        QCOMPARE(!model.telegramUrl().isEmpty(), telegram);
        QCOMPARE(!model.instagramUrl().isEmpty(), instagram);
        QCOMPARE(!model.xUrl().isEmpty(), x);
        QVERIFY(model.telegramUrl().isEmpty() || model.telegramUrl().startsWith(u"https://"));
    }

    void thePlatformCardsOpenTheirOwnLinks()
    {
        SupportLinksQml links;
        QStringList seen;
        for (const QVariant& p : links.platforms()) {
            const QString name = p.toMap().value(QStringLiteral("name")).toString();
            const QString link = links.platformLink(name);
            QVERIFY2(link.startsWith(AppSecrets::baseUrl()), qPrintable(link));
            seen << link;
        }
        QCOMPARE(seen.size(), 5);
        // The set drops duplicates, so five entries mean that no two cards share a link.
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), 5);
        QVERIFY(links.platformLink(QStringLiteral("linux")).endsWith(QStringLiteral("/download?os=linux")));
        // An unknown platform gives an empty link, not a general download page.
        QVERIFY(links.platformLink(QStringLiteral("beos")).isEmpty());
    }
};

QTEST_MAIN(TestFollowUs)
#include "tst_follow_us.moc"
