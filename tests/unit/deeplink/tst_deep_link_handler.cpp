/*
 * Drives a DeepLinkHandler with link strings and checks what a link may change: the router's
 * stack, the snack bar signal, the waiting callback and the log. Each test builds its own Fixture,
 * which loads a web host into AppSecrets and registers a router and a callback manager before a
 * link is handed over. Links arrive by three paths: straight through handleDeepLinkUri, as a start
 * route through navigateToDeepLink, or through the DeepLinkSource singleton once initDeepLinks has
 * run. The data functions pair a link or route with the page, access key or stack expected from
 * it.
 */
#include "core/common/app_secrets.h"
#include "core/common/service_locator.h"
#include "core/deeplink/deep_link_callback_manager.h"
#include "core/deeplink/deep_link_handler.h"
#include "core/deeplink/deep_link_source.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "support/test_support.h"
#include "unit/router/log_recorder.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The top-level name "test" is reserved for testing, so this host can't clash with a real one. The
// www, http and look-alike rows are all built from it.
constexpr auto kHost = "links.example.test";

// Registry and settings as at run time, with a web host of our own.
struct Fixture {
    Fixture()
    {
        QFile f(env.home() + "/app.env");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("HALVIX_WEB_HOST=") + kHost + "\n");
        // Closing flushes the buffered line to disk. AppSecrets then opens the file by its name
        // and might otherwise find it empty.
        f.close();
        AppSecrets::load(f.fileName());
        // The router is registered as a factory, the callback manager as an instance that the
        // fixture also holds, so a test can set a callback on the very object the handler looks
        // up.
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        sl().registerSingleton<DeepLinkCallbackManager>(callbacks);
    }
    // AppSecrets is static state that outlives the fixture, so the host has to be cleared here or
    // it would reach the next test.
    ~Fixture() { AppSecrets::clear(); }
    AppRouter& router() { return *sl().get<AppRouter>(); }
    // The text form of the top page's record, or its name when it has none.
    QString top()
    {
        // Dereferences the route, so the top entry must be a page and not a dialog, which has
        // none.
        const PageRoute& r = *router().entries().back().route;
        return std::holds_alternative<std::monostate>(r.args()) ? r.name() : routeArgsText(r.args());
    }

    // The order matters. The environment comes first, so it is there for the others and goes last.
    // The handler is built before the constructor body has filled AppSecrets and the locator, and
    // the spy needs a finished handler to connect to.
    TestEnvironment env;
    std::shared_ptr<LogRecorder> logs = recordLogs();
    std::shared_ptr<DeepLinkCallbackManager> callbacks = std::make_shared<DeepLinkCallbackManager>();
    DeepLinkHandler handler;
    QSignalSpy snackBars{&handler, &DeepLinkHandler::snackBarRequested};
};

// Gives whole seconds since the epoch as decimal text: at second 1000, expIn(-1) is "999". Data
// functions call it before their rows run, so future values need a margin for the time in between.
QString expIn(qint64 secondsFromNow) { return QString::number(QDateTime::currentSecsSinceEpoch() + secondsFromNow); }
} // namespace

class TestDeepLinkHandler : public QObject {
    Q_OBJECT
private slots:
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("top");      // the top page afterwards
        QTest::addColumn<QString>("snackBar"); // key of the snack bar shown, or ""

        const QString none = "ReportIssueArgs{key: null, description: null, type: null}";
        // The fragment becomes the description with its # kept, while the type comes from the
        // query without its key.
        QTest::newRow("type and fragment") << "halvix:///report-issue?type=3#details"
                                           << "ReportIssueArgs{key: null, description: #details, type: 3}" << "";
        QTest::newRow("type only") << "halvix:///report-issue?type=Other"
                                   << "ReportIssueArgs{key: null, description: null, type: Other}" << "";
        QTest::newRow("no query") << "halvix:///report-issue" << none << "";
        QTest::newRow("query without type") << "halvix:///report-issue?lang=en" << none << "";
        // Of "#a#b" only the first piece arrives, as "#a".
        QTest::newRow("two fragments") << "halvix:///report-issue#a#b"
                                       << "ReportIssueArgs{key: null, description: #a, type: null}" << "";
        // A plus sign in the query is read as a blank, so "2+a" arrives as "2 a".
        QTest::newRow("web host") << QString("https://%1/report-issue?type=2+a").arg(kHost)
                                  << "ReportIssueArgs{key: null, description: null, type: 2 a}" << "";
        // With two slashes "report-issue" is the URL's host and the path is empty, so no page
        // matches. Three slashes leave the host empty and make it the path.
        QTest::newRow("host form is not a path") << "halvix://report-issue?type=3" << "Home" << "";
        QTest::newRow("other path") << "halvix:///logs" << "Home" << "";

        // Has no exp, so that rows can append their own. Used bare it shows that a missing exp
        // counts as invalid, not as expired.
        const QString invite = "halvix:///private-server?ip=1.2.3.4&port=443&token=t&name=n&alias=a";
        QTest::newRow("exp abc") << invite + "&exp=abc" << "Home" << "invalid_deep_link";
        QTest::newRow("exp missing") << invite << "Home" << "invalid_deep_link";
        // Twenty digits are more than a signed 64-bit number holds, so this one can't be read as a
        // number.
        QTest::newRow("exp huge") << invite + "&exp=99999999999999999999" << "Home" << "invalid_deep_link";
        // This value does fit into 64 bits and is refused for its range. The -5 of the next row is
        // a readable time in the past, hence expired and not invalid.
        QTest::newRow("exp beyond time") << invite + "&exp=8640000000001" << "Home" << "invalid_deep_link";
        QTest::newRow("exp negative") << invite + "&exp=-5" << "Home" << "deep_link_expired";
        QTest::newRow("exp one second ago") << invite + "&exp=" + expIn(-1) << "Home" << "deep_link_expired";
        QTest::newRow("exp ahead") << invite + "&exp=" + expIn(3600) << "JoinPrivateServer" << "";
        // Carries nothing but exp, so the join page opens without an address or a token in the
        // link.
        QTest::newRow("setup path counts") << "halvix:///private-server-setup?exp=" + expIn(60) << "JoinPrivateServer"
                                           << "";
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, top);
        QFETCH(QString, snackBar);
        Fixture f;
        f.handler.handleDeepLinkUri(link);
        QString actual = f.top();
        // Cut down to a fixed name, so that rows whose exp comes from the clock need not spell out
        // the record's text.
        if (actual.startsWith("JoinPrivateServerArgs"))
            actual = "JoinPrivateServer";
        QCOMPARE(actual, top);
        // The count is compared first because a failed QCOMPARE leaves the function, which keeps
        // first() from running on an empty list.
        QCOMPARE(f.snackBars.size(), snackBar.isEmpty() ? 0 : 1);
        if (!snackBar.isEmpty())
            QCOMPARE(f.snackBars.first().first().toString(), i18n(snackBar));
        // Query values never reach the log.
        QVERIFY(f.logs->contains("DeepLink received: "));
        QVERIFY(!f.logs->lines.join('\n').contains("token=t"));
        QVERIFY(!f.logs->lines.join('\n').contains("type=3"));
    }

    void theSameLinkAgainDoesNotStackItsPage()
    {
        Fixture f;
        const int start = f.router().depth();
        // Built once so that both uses carry the same exp. Two calls of expIn could fall into
        // different seconds and give two different records.
        const QString invite = "halvix:///private-server?ip=1.2.3.4&port=443&token=t&exp=" + expIn(3600);
        for (int i = 0; i < 8; ++i) {
            f.handler.handleDeepLinkUri("halvix:///report-issue?type=3#details");
            // Lets the event loop turn between the links, so the repeat is also recognised after
            // pending events have run.
            QTest::qWait(0);
        }
        QCOMPARE(f.router().depth(), start + 1);
        // Another record is another page; the first link again is then a new page on top.
        f.handler.handleDeepLinkUri(invite);
        f.handler.handleDeepLinkUri(invite);
        f.handler.handleDeepLinkUri("halvix:///report-issue?type=3#details");
        f.handler.handleDeepLinkUri("halvix:///report-issue?type=4");
        // The four pages are report type 3, the invitation (its repeat adds none), report type 3
        // again because it was no longer on top, and report type 4, whose record differs.
        QCOMPARE(f.router().depth(), start + 4);
        QCOMPARE(f.top(), QString("ReportIssueArgs{key: null, description: null, type: 4}"));
    }

    void expiredInvitationLogsItsTime()
    {
        Fixture f;
        // Kept in a variable because the log must show exactly this second, formatted as local
        // time with milliseconds of 000.
        const qint64 when = QDateTime::currentSecsSinceEpoch() - 1;
        f.handler.handleDeepLinkUri("halvix:///private-server?exp=" + QString::number(when));
        QVERIFY(f.logs->contains(
            "DeepLink expired: " + QDateTime::fromSecsSinceEpoch(when).toString("yyyy-MM-dd HH:mm:ss.zzz")));
    }

    void invitationOpensTheJoinScreenWithItsData()
    {
        Fixture f;
        const QString e = expIn(3600);
        const QString link = QString("https://www.%1/private-server?ip=1.2.3.4&port=443&name=My%20VPN&exp=%2").arg(kHost, e);
        f.handler.handleDeepLinkUri(link);
        const auto* args = f.router().entries().back().route->argsAs<JoinPrivateServerArgs>();
        // argsAs has no record to point to when another page is on top, so both the pointer and
        // the optional are checked before they are read.
        QVERIFY(args && args->deepLinkData);
        // The parameters are percent-decoded ("My VPN"), but the added accessKey keeps the link's
        // own spelling ("My%20VPN").
        QCOMPARE(*args->deepLinkData,
                 (DeepLinkData{{"ip", "1.2.3.4"}, {"port", "443"}, {"name", "My VPN"}, {"exp", e},
                               {"accessKey", "halvix//private-server?ip=1.2.3.4&port=443&name=My%20VPN&exp=" + e}}));
    }

    // For an https link to our host, with or without www, the part up to the path is replaced by
    // "halvix/", which gives "halvix//private-server?...". Any other link in these rows comes back
    // unchanged.
    void accessKey_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("key");
        const QString q = "?ip=1.2.3.4&port=443&token=t";
        QTest::newRow("web host") << QString("https://%1/private-server%2").arg(kHost, q) << "halvix//private-server" + q;
        QTest::newRow("www") << QString("https://www.%1/private-server%2").arg(kHost, q) << "halvix//private-server" + q;
        QTest::newRow("no query") << QString("https://%1/private-server").arg(kHost) << "halvix//private-server";
        QTest::newRow("http") << QString("http://%1/private-server%2").arg(kHost, q)
                              << QString("http://%1/private-server%2").arg(kHost, q);
        QTest::newRow("other host") << "https://evil.test/private-server" + q << "https://evil.test/private-server" + q;
        // The whole host has to match. Comparing only its beginning would accept this one, as it
        // starts with our host.
        QTest::newRow("look-alike host") << QString("https://%1.evil.test/private-server").arg(kHost)
                                         << QString("https://%1.evil.test/private-server").arg(kHost);
        QTest::newRow("own scheme") << "halvix:///private-server" + q << "halvix:///private-server" + q;
    }
    void accessKey()
    {
        QFETCH(QString, link);
        QFETCH(QString, key);
        Fixture f;
        // Takes the parsed URL and the original text. The fixture is needed although the method is
        // static, since our host is known only after AppSecrets has been loaded.
        QCOMPARE(DeepLinkHandler::buildPrivateServerAccessKey(QUrl(link), link), key);
    }

    void authLinksReachTheWaitingCallbackOnce()
    {
        Fixture f;
        f.handler.handleDeepLinkUri("halvix:///auth?token=abc&provider=x"); // nobody waits: no effect
        QList<DeepLinkCallbackManager::Parameters> received;
        f.callbacks->setCallback([&](const auto& p) { received << p; });
        f.handler.handleDeepLinkUri("halvix:///auth?provider=x&token=abc"); // must begin with token=
        QVERIFY(received.isEmpty());
        // A refused link must not use up the callback, or the proper answer after it would find
        // nobody waiting.
        QVERIFY(f.callbacks->hasCallback());
        f.handler.handleDeepLinkUri("halvix:///auth?token=abc&provider=x");
        // The link before this one has consumed the callback, so "def" must not show up in the
        // received list.
        f.handler.handleDeepLinkUri("halvix:///auth-callback?token=def");
        QCOMPARE(received, (QList<DeepLinkCallbackManager::Parameters>{{{"token", "abc"}, {"provider", "x"}}}));
        QVERIFY(!f.callbacks->hasCallback());
        QCOMPARE(f.router().depth(), 1);
        QVERIFY(!f.logs->lines.join('\n').contains("abc"));
    }

    void startRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("stack");
        // The path matches in any letter case, and the fragment is still passed on.
        QTest::newRow("fragment") << "/Report-Issue#abc" << "Home,ReportIssueArgs{key: null, description: #abc, type: null}";
        // Unlike handleDeepLinkUri, the start route drops the query's type and keeps only a
        // fragment.
        QTest::newRow("type unused") << "/report-issue?type=3"
                                     << "Home,ReportIssueArgs{key: null, description: null, type: null}";
        QTest::newRow("root") << "/" << "Home";
        QTest::newRow("other") << "/setting" << "Home";
    }
    void startRoute()
    {
        QFETCH(QString, route);
        QFETCH(QString, stack);
        Fixture f;
        QStringList actual;
        // The routes come back as a list from the bottom up and are read from there, not from the
        // router.
        for (const PageRoute& r : DeepLinkHandler::navigateToDeepLink(route))
            actual << (std::holds_alternative<std::monostate>(r.args()) ? r.name() : routeArgsText(r.args()));
        QCOMPARE(actual.join(','), stack);
        QVERIFY(f.logs->contains("DeepLink configuration: "));
        QVERIFY(!f.logs->lines.join('\n').contains("type=3"));
    }

    void startLinkIsHandledAfterTheFirstFrame()
    {
        Fixture f;
        // The link has to be stored before initDeepLinks, which picks it up.
        DeepLinkSource::instance().setInitialLink("halvix:///report-issue?type=3#details");
        f.handler.initDeepLinks(nullptr);
        // Still only Home: the link waits for the event loop, which the QTRY_COMPARE below keeps
        // turning until the page is there.
        QCOMPARE(f.router().depth(), 1);
        QTRY_COMPARE(f.router().topRouteName(), QString("ReportIssue"));

        DeepLinkSource::instance().receive("halvix:///logs");
        DeepLinkSource::instance().receive("https://evil.test/report-issue"); // not ours: dropped
        // An exp of 1 lies one second after the start of 1970, so this link is expired and gives
        // the single snack bar counted below. The two links before it give none.
        DeepLinkSource::instance().receive(QString("https://%1/private-server?exp=1").arg(kHost));
        QCOMPARE(f.snackBars.size(), 1);
        // The next link has no type and so differs from the page on top. An active handler would
        // open it as a third page, which is why a depth of 2 proves that it was ignored.
        f.handler.setActive(false);
        DeepLinkSource::instance().receive("halvix:///report-issue");
        QCOMPARE(f.router().depth(), 2);
    }

    void startArgumentThatIsNotALinkIsLogged()
    {
        Fixture f;
        // The program name and the option are passed over, but the scheme isn't judged yet. That
        // happens when the handler takes the link up, as the log check below shows.
        QCOMPARE(DeepLinkSource::linkFromArguments({"halvix", "--verbose", "ftp://x/report-issue"}),
                 std::optional<QString>("ftp://x/report-issue"));
        DeepLinkSource::instance().setInitialLink("ftp://x/report-issue");
        f.handler.initDeepLinks(nullptr);
        QTRY_VERIFY(f.logs->contains("Error getting initial deep link: "));
        QCOMPARE(f.router().depth(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDeepLinkHandler)
#include "tst_deep_link_handler.moc"
