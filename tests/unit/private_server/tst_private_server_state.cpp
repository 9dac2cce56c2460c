// The private-server holders and page logic against recording fakes.
#include "core/deeplink/deep_link_handler.h"
#include "core/common/app_secrets.h"
#include "core/common/common_helpers.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "features/private_server/manage_server_notifier.h"
#include "features/private_server/private_server_notifier.h"
#include "features/private_server/private_server_pages.h"
#include "support/fake_share_service.h"
#include "support/test_support.h"
#include "unit/private_server/private_server_fakes.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>

namespace {

// Runs the event loop five times, because a finished future can queue a continuation that in turn
// queues another. It does not wait for time to pass, so a timer that is not yet due stays pending;
// tests that depend on one use QTest::qWait or QTRY_COMPARE_WITH_TIMEOUT instead.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A completion payload as the core posts it. Its tag is "Home", the name under which the tests
// that use it start their job, so the holder can match the completion to that job.
const QString kServerJson = QStringLiteral(
    R"({"tag":"Home","external_ip":"203.0.113.7","port":"8443","access_token":"t0k","location":"ams1 - amsterdam [NL]","protocol":"vless"})");

// Builds a stored server with the fields the tests look at; the rest keep their defaults. The
// access token is the same for each one, so the sharing test can search the shared text for
// "owner-secret" whichever server was used.
PrivateServerEntity server(const QString& name, bool joined, const QString& ip = "203.0.113.7")
{
    PrivateServerEntity s;
    s.serverName = name;
    s.externalIp = ip;
    s.port = "8443";
    s.accessToken = "owner-secret";
    s.isJoined = joined;
    return s;
}

// A signed-token shape with the given payload (the program never checks the signature).
QString tokenWith(const QByteArray& payload)
{
    // Token segments use the URL alphabet of Base64 and drop the "=" padding, so the encoding here
    // has to do the same to be readable as a token.
    const auto part = [](const QByteArray& b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // Three segments joined by dots: header, payload and signature. The last is only the encoded
    // text "sig", which will do because just the payload matters to these tests.
    return part(R"({"alg":"HS256"})") + '.' + part(payload) + '.' + part("sig");
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Tests build their own fake and hand it to the holders through a shared_ptr, so
// stored servers, recorded calls and jobs do not carry over. AppSecrets and SnackBarService are
// process-wide, so a test that uses them has to allow for that.
class TestPrivateServerState : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a posted status, the status the holder should keep and the time after which
    // it falls back to "initial". Only "openBrowser" depends on its data: without an address it
    // turns into "error", which stays. The last row shows that the text is kept in its own letter
    // case.
    void keepsTheLatestStatusWithTimedResets_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("keptStatus");
        QTest::addColumn<int>("resetAfterMs"); // -1: never
        QTest::newRow("openBrowser with address") << "openBrowser" << "https://x" << "openBrowser" << 500;
        QTest::newRow("openBrowser without address") << "openBrowser" << "" << "error" << -1;
        QTest::newRow("validation error") << "EventTypeValidationError" << "" << "EventTypeValidationError" << 500;
        QTest::newRow("accounts") << "EventTypeAccounts" << "a, b" << "EventTypeAccounts" << -1;
        QTest::newRow("other letter case") << "eventtypeaccounts" << "" << "eventtypeaccounts" << -1;
    }

    void keepsTheLatestStatusWithTimedResets()
    {
        QFETCH(QString, status);
        QFETCH(QString, data);
        QFETCH(QString, keptStatus);
        QFETCH(int, resetAfterMs);
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        QCOMPARE(holder.status(), QStringLiteral("initial"));
        fake->post(status, data);
        // The status is read directly after post(), with no event loop run by this test in
        // between, so the holder has to take it over at once.
        QCOMPARE(holder.status(), keptStatus);
        if (keptStatus == "error")
            QCOMPARE(holder.error(), QStringLiteral("private_server_setup_error"));
        if (resetAfterMs < 0) {
            // 700 ms is longer than the 500 ms after which the other rows reset, so a reset
            // started by mistake would show up here.
            QTest::qWait(700);
            QCOMPARE(holder.status(), keptStatus);
        } else {
            // For a reset after 500 ms the limit is 900 ms, which leaves 400 ms for a slow
            // machine.
            QTRY_COMPARE_WITH_TIMEOUT(holder.status(), QStringLiteral("initial"), resetAfterMs + 400);
        }
    }

    // The first status would reset at about 500 ms. The second arrives at about 200 ms and is
    // checked at about 800 ms, well after the old timer was due. If the holder left that timer
    // running, it would wipe the newer status.
    void newerStatusCancelsThePendingReset()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        fake->post("openBrowser", "https://x");
        QTest::qWait(200);
        fake->post("EventTypeAccounts", "a");
        QTest::qWait(600);
        QCOMPARE(holder.status(), QStringLiteral("EventTypeAccounts"));
    }

    // Status and data are both the same in the two posts, so the second one must not emit
    // stateChanged. Views bound to the holder would otherwise refresh for nothing.
    void equalItemsChangeOnce()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        QSignalSpy changes(&holder, &PrivateServerNotifier::stateChanged);
        fake->post("EventTypeProjects", "p");
        fake->post("EventTypeProjects", "p");
        QCOMPARE(changes.count(), 1);
    }

    // Both page models listen to the same holder, so both see the completion. Only the one that
    // started the job may announce it, and the server must be saved a single time however many
    // pages are open.
    void completionIsStoredOnceWithBothScreensOpen()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        ManuallyServerSetupModel manual(&holder, nullptr);
        JoinPrivateServerModel join(&holder, nullptr);
        QSignalSpy manualReady(&manual, &ManuallyServerSetupModel::serverReady);
        QSignalSpy joinReady(&join, &JoinPrivateServerModel::serverReady);

        // This key has no colon after the scheme, which is the form
        // DeepLinkHandler::buildPrivateServerAccessKey returns for an opened link. The join page
        // has to accept it as it is.
        join.joinServer("halvix//private-server?ip=203.0.113.7", "Home");
        settle();
        fake->post(PrivateServerNotifier::kCompleted, kServerJson);
        settle();
        QCOMPARE(fake->saved.size(), 1);
        QCOMPARE(fake->saved.at(0).id, 0);
        QVERIFY(fake->saved.at(0).isJoined);
        QCOMPARE(fake->saved.at(0).serverName, QStringLiteral("Home"));
        QCOMPARE(joinReady.count(), 1);
        QCOMPARE(manualReady.count(), 0);
        // The wait for "initial" matters for the next step. While the completed status is still
        // current, a second equal post could be dropped as a repeat, and the test would not show
        // that a completion without a job is ignored.
        QTRY_COMPARE_WITH_TIMEOUT(holder.status(), QStringLiteral("initial"), 1500);

        // The same completion again, with no job under way, is not a second server.
        fake->post(PrivateServerNotifier::kCompleted, kServerJson);
        settle();
        QCOMPARE(fake->saved.size(), 1);
    }

    // The payload is the same one the join test uses, yet the server is saved with isJoined false.
    // The flag therefore comes from the kind of job that was started and not from the data the
    // core sends.
    void manualCompletionIsAnOwnServer()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        ManuallyServerSetupModel manual(&holder, nullptr);
        QSignalSpy ready(&manual, &ManuallyServerSetupModel::serverReady);
        manual.verifyServer("halvix://server?ip=203.0.113.7&port=8443&token=t0k", "Home");
        settle();
        fake->post(PrivateServerNotifier::kCompleted, kServerJson);
        settle();
        QCOMPARE(fake->saved.size(), 1);
        QVERIFY(!fake->saved.at(0).isJoined);
        QCOMPARE(ready.count(), 1);
    }

    void failedSaveIsShownAsAFailure()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        // Set before the completion is posted, since the save is made in answer to it. The job
        // itself succeeds here; only storing its result fails, and the page has to emit saveFailed
        // in place of serverReady.
        fake->saveFails = true;
        PrivateServerNotifier holder(fake);
        JoinPrivateServerModel join(&holder, nullptr);
        QSignalSpy ready(&join, &JoinPrivateServerModel::serverReady);
        QSignalSpy failed(&join, &JoinPrivateServerModel::saveFailed);
        join.joinServer("key", "Home");
        settle();
        fake->post(PrivateServerNotifier::kCompleted, kServerJson);
        settle();
        QCOMPARE(ready.count(), 0);
        QCOMPARE(failed.count(), 1);
    }

    // An empty optional stands for a completion posted without data, which is a different case
    // from text that cannot be parsed. In the row with "tag": 5 the JSON is valid but the type is
    // wrong, and the number must not be turned into a name.
    void unreadableCompletionStoresNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("data");
        QTest::newRow("missing") << std::optional<QString>();
        QTest::newRow("not json") << std::optional<QString>("nope");
        QTest::newRow("not an object") << std::optional<QString>("[1]");
        QTest::newRow("tag not text") << std::optional<QString>(R"({"tag": 5})");
        // 200000 opening and 200000 closing brackets make one value nested 200000 deep. A parser
        // that recursed without a limit could run out of stack on it; the row expects a plain
        // refusal.
        const QString deep = QString(200000, '[') + QString(200000, ']');
        QTest::newRow("port nested 200000 deep") << std::optional<QString>(R"({"tag":"a","port":)" + deep + "}");
    }

    void unreadableCompletionStoresNothing()
    {
        QFETCH(std::optional<QString>, data);
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        JoinPrivateServerModel join(&holder, nullptr);
        QSignalSpy ready(&join, &JoinPrivateServerModel::serverReady);
        // A job has to be under way first. Without one the completion would be ignored for that
        // reason alone, and the test would say nothing about unreadable data.
        join.joinServer("key", "Home");
        settle();
        fake->post(PrivateServerNotifier::kCompleted, data);
        settle();
        QVERIFY(fake->saved.isEmpty());
        QCOMPARE(ready.count(), 0);
    }

    void accessKeyParts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("token");
        QTest::newRow("all three") << "halvix://server?ip=203.0.113.7&port=8443&token=abc" << true << "8443" << "abc";
        QTest::newRow("no port") << "halvix://server?ip=203.0.113.7&token=abc" << true << "" << "abc";
        // A "+" has to stay a "+" and not become a blank as in form data, while percent codes are
        // still decoded. So "a+b/c%2Bd=" reads as "a+b/c+d=". Base64 tokens may contain "+" and
        // would be damaged otherwise.
        QTest::newRow("plus and slash") << "halvix://server?ip=1.2.3.4&port=1&token=a+b/c%2Bd=" << true << "1"
                                        << "a+b/c+d=";
        QTest::newRow("not a URI") << "http://[bad" << false << "" << "";
    }

    void accessKeyParts()
    {
        QFETCH(QString, key);
        QFETCH(bool, parsed);
        QFETCH(QString, port);
        QFETCH(QString, token);
        const auto parts = ManuallyServerSetupModel::parseAccessKey(key);
        QCOMPARE(parts.has_value(), parsed);
        // The parts are read only when there are some, because using an empty optional through
        // "->" is undefined behaviour.
        if (parsed) {
            QCOMPARE(parts->port, port);
            QCOMPARE(parts->token, token);
        }
    }

    // Blanks around a pasted key are dropped; any other fault of the key is named at the
    // field and nothing reaches the core.
    void accessKeyIsCheckedBeforeVerifying_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("call");
        // The fake records a call as the method name and its arguments joined by "|". This one
        // shows which values must reach the core: address, port, token and nickname, in that
        // order.
        const QString call = "addServerManually|203.0.113.7|8443|t0k|Home";
        QTest::newRow("plain") << "halvix://server?ip=203.0.113.7&port=8443&token=t0k" << "" << call;
        QTest::newRow("blanks around, as pasted") << "  halvix://server?ip=203.0.113.7&port=8443&token=t0k \n" << ""
                                                  << call;
        // The blank stands between the address and the "&", so trimming the ends does not remove
        // it. It must be reported and not silently dropped, since the key may have been damaged in
        // copying.
        QTest::newRow("blank inside") << "halvix://server?ip=203.0.113.7 &port=8443&token=t0k"
                                      << "access_key_has_spaces" << "";
        QTest::newRow("not a link") << "t0k" << "access_key_not_a_link" << "";
        QTest::newRow("no port") << "halvix://server?ip=203.0.113.7&token=t0k" << "access_key_missing_part" << "";
        QTest::newRow("no token") << "halvix://server?ip=203.0.113.7&port=8443" << "access_key_missing_part" << "";
    }

    void accessKeyIsCheckedBeforeVerifying()
    {
        QFETCH(QString, key);
        QFETCH(QString, problem);
        QFETCH(QString, call);
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        ManuallyServerSetupModel manual(&holder, nullptr);
        const QString expected = problem.isEmpty() ? QString() : i18n(problem);
        // The message for a missing part holds a "%s" that keyProblem() fills in. Only the text
        // before that placeholder is compared, so one check serves both the missing port and the
        // missing token.
        if (problem == "access_key_missing_part")
            QVERIFY(manual.keyProblem(key).startsWith(i18n(problem).section("%s", 0, 0)));
        else
            QCOMPARE(manual.keyProblem(key), expected);
        QCOMPARE(manual.canVerify(key, "Home"), problem.isEmpty());
        // A name made only of blanks is refused even when the key is good.
        QVERIFY(!manual.canVerify(key, " "));
        // Called for the faulty keys as well, although canVerify() has just said no.
        // verifyServer() has to check for itself and must not rely on a disabled button.
        manual.verifyServer(key, "Home");
        settle();
        // The whole list is compared, so a good key must lead to exactly one call and a faulty one
        // to none.
        QCOMPARE(fake->calls, call.isEmpty() ? QStringList{} : QStringList{call});
    }

    // A nickname names one server: manual setup, join and deployment refuse one that is
    // stored or used by a job under way, blanks around it and all.
    void takenNicknameIsRefused()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        fake->stored << server("Home", false);
        PrivateServerNotifier holder(fake);
        ManuallyServerSetupModel manual(&holder, nullptr);
        JoinPrivateServerModel join(&holder, nullptr);
        QSignalSpy joinFailed(&join, &JoinPrivateServerModel::joinFailed);
        const QString key = "halvix://server?ip=198.51.100.2&port=8443&token=t0k";

        QCOMPARE(manual.nameProblem(" Home "), i18n("server_name_already_used"));
        QCOMPARE(join.nameProblem("Home"), i18n("server_name_already_used"));
        // Names are compared with their letter case: "home" is free although "Home" is stored.
        QVERIFY(manual.nameProblem("home").isEmpty());
        QVERIFY(!manual.canVerify(key, "Home "));
        QVERIFY(!join.canJoin(key, "Home"));
        // Both pages are asked to start in spite of the refused name. Nothing may reach the core,
        // and the join page must also tell its view through joinFailed.
        manual.verifyServer(key, " Home");
        join.joinServer(key, "Home");
        settle();
        QVERIFY(fake->calls.isEmpty());
        QCOMPARE(joinFailed.count(), 1);

        // A job under way holds its name until it ends.
        manual.verifyServer(key, "Office");
        settle();
        // No completion has been posted for "Office", so it is not stored yet. The running job
        // alone makes the name taken; otherwise two jobs could finish under one nickname.
        QCOMPARE(manual.nameProblem("Office"), i18n("server_name_already_used"));
        QVERIFY(holder.isNameTaken("Office"));
    }

    // The name is new and the token differs from the stored one, but the address and port are
    // those of a server already joined. The refusal therefore rests on where the server is, and it
    // comes before any call to the core.
    void joiningTheSameServerTwiceSaysItIsAdded()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        fake->stored << server("Shared", true, "198.51.100.2");
        PrivateServerNotifier holder(fake);
        JoinPrivateServerModel join(&holder, nullptr);
        QSignalSpy failed(&join, &JoinPrivateServerModel::joinFailed);
        join.joinServer("halvix:///private-server?ip=198.51.100.2&port=8443&token=a.b.c", "Shared again");
        settle();
        QVERIFY(fake->calls.isEmpty());
        QCOMPARE(failed.count(), 1);
        // The first argument of joinFailed is the translated text, so the page can show the reason
        // as it stands.
        QCOMPARE(failed.at(0).at(0).toString(), i18n("private_server_already_added"));
    }

    // Jobs are tracked each on its own: a manual setup started while a deployment runs does
    // not take the deployment's place, and each completion is stored as its own server. The
    // one no open page takes up is told in a snack bar.
    void jobsAtOnceAreAllStoredAndAnnounced()
    {
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        PrivateServerNotifier holder(fake);
        ManuallyServerSetupModel manual(&holder, nullptr);
        QSignalSpy manualReady(&manual, &ManuallyServerSetupModel::serverReady);
        // The snack bar service is a single object shared by the whole process. The spy counts
        // only what is shown from here on, so earlier tests do not disturb the counts below.
        QSignalSpy snacks(&SnackBarService::instance(), &SnackBarService::showSnackBar);

        // The deployment starts first but will complete last. A holder that paired completions
        // with jobs by their order would mix the two up.
        holder.startDeployment("ams3 - amsterdam-3 [NL]", "Cloud");
        manual.verifyServer("halvix://server?ip=203.0.113.7&port=8443&token=t0k", "Home");
        settle();
        QVERIFY(holder.deploymentRunning());
        // The two completions differ only in their tag, so the nickname is the one thing that can
        // tell which job has ended.
        const auto completion = [](const QString& tag) {
            return QStringLiteral(R"({"tag":"%1","external_ip":"203.0.113.9","port":"8443","access_token":"x","location":"ams3 - amsterdam-3 [NL]","protocol":"vless"})")
                .arg(tag);
        };
        fake->post(PrivateServerNotifier::kCompleted, completion("Home"));
        settle();
        QCOMPARE(manualReady.count(), 1);
        // The manual page took up its own server, so there is no snack bar for it, and the
        // deployment is still counted as running.
        QCOMPARE(snacks.count(), 0);
        QVERIFY(holder.deploymentRunning());
        fake->post(PrivateServerNotifier::kCompleted, completion("Cloud"));
        settle();
        QCOMPARE(fake->saved.size(), 2);
        QCOMPARE(fake->saved.at(0).serverName, QStringLiteral("Home"));
        QCOMPARE(fake->saved.at(1).serverName, QStringLiteral("Cloud"));
        QVERIFY(!fake->saved.at(1).isJoined);
        QCOMPARE(manualReady.count(), 1); // the deployment is not the manual page's server
        QCOMPARE(snacks.count(), 1);
        // The server name is filled into the translated message, so the user can tell which server
        // became ready even with no page open for it.
        QCOMPARE(snacks.at(0).at(0).toString(), Localization::fill(i18n("private_server_ready_message"), {"Cloud"}));
        QVERIFY(!holder.deploymentRunning());

        // "Connect now" selects and connects the server the page added.
        manual.connectNow();
        // "Cloud" was saved last, yet "Home" is connected. The page remembers the server it added
        // itself and does not take the newest one in the store.
        QCOMPARE(fake->calls.last(), QStringLiteral("selectAndConnect|Home"));
    }

    // Hyphens in the alias of a link become blanks, so "Home-Office" is offered as "Home Office".
    // A link without an alias leaves the name empty for the user to fill in. The functions are
    // static and need neither a holder nor a fake.
    void joinPrefillsFromTheLink()
    {
        QCOMPARE(JoinPrivateServerModel::initialName({{"alias", "Home-Office"}}), QStringLiteral("Home Office"));
        QCOMPARE(JoinPrivateServerModel::initialName({}), QString());
        QCOMPARE(JoinPrivateServerModel::initialAccessKey({{"accessKey", "k"}}), QStringLiteral("k"));
    }

    // Takes a token through the whole way of a shared link: built by CommonHelpers, read back by
    // DeepLinkHandler, turned into an access key and parsed by the manual page. A "+" read as a
    // blank at one of these steps would make the token useless.
    void tokenWithPlusAndSlashSurvivesTheLink()
    {
        TestEnvironment env;
        QTemporaryFile settings;
        QVERIFY(settings.open());
        settings.write("HALVIX_WEB_HOST=halvix.example\n");
        // Closing writes the buffered line to disk, so load() can read it through the file name.
        // The file itself lasts until the QTemporaryFile is destroyed.
        settings.close();
        AppSecrets::load(settings.fileName());
        const QString token = QStringLiteral("ab+cd/ef==");
        // The expiry is written as qint64 because 4102444800 does not fit a signed 32-bit integer,
        // whose largest value is 2147483647.
        const QString link = CommonHelpers::privateAccessLink(ShareableServer{"203.0.113.7", "8443", "My Box"}, token,
                                                              QJsonObject{{"exp", qint64(4102444800)}, {"sub", "Kim"}});
        const QUrl url(link);
        const auto params = DeepLinkHandler::queryParameters(url);
        QCOMPARE(params.value("token"), token);
        QCOMPARE(params.value("name"), QStringLiteral("My Box"));
        const QString key = DeepLinkHandler::buildPrivateServerAccessKey(url, link);
        QVERIFY(key.startsWith("halvix//private-server?"));
        // The manual screen's reading of a key keeps a "+" as it is.
        QCOMPARE(ManuallyServerSetupModel::parseAccessKey("halvix://server?" + key.section('?', 1))->token, token);
        // The loaded settings are process-wide, so they are cleared for the tests that follow.
        AppSecrets::clear();
    }

    // Removing the server in use moves the selection, and a tunnel that is up or on its way,
    // to Smart Location; any other removal leaves both alone.
    void removingTheSelectedServerLeavesIt_data()
    {
        // "resets" counts moves of the selection to Smart Location, "reconnects" the tunnels moved
        // with it, and "left" the servers that remain. With "A" selected and removed while the
        // tunnel is down there is one reset and no reconnect. The last two rows show that a name
        // which does not match exactly removes nothing: "a" leaves "A" in place.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("tunnelInUse");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("reconnects");
        QTest::addColumn<int>("left");
        QTest::newRow("selected, tunnel up") << QStringList{"A", "B"} << "A" << true << "A" << 1 << 1 << 1;
        QTest::newRow("selected, the last one, tunnel up") << QStringList{"A"} << "A" << true << "A" << 1 << 1 << 0;
        QTest::newRow("selected, tunnel down") << QStringList{"A"} << "A" << false << "A" << 1 << 0 << 0;
        QTest::newRow("another one") << QStringList{"A", "B"} << "B" << true << "A" << 0 << 0 << 1;
        QTest::newRow("the last one, catalogue selected") << QStringList{"A"} << "" << true << "A" << 0 << 0 << 0;
        QTest::newRow("unknown name") << QStringList{"A"} << "A" << true << "Z" << 0 << 0 << 1;
        QTest::newRow("letter case differs") << QStringList{"A"} << "A" << true << "a" << 0 << 0 << 1;
    }

    void removingTheSelectedServerLeavesIt()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, selected);
        QFETCH(bool, tunnelInUse);
        QFETCH(QString, removed);
        QFETCH(int, resets);
        QFETCH(int, reconnects);
        QFETCH(int, left);
        TestEnvironment env;
        auto fake = std::make_shared<FakePrivateServerServices>();
        // The stored servers, the selection and the tunnel state are set before the holder is
        // built, so it finds them whenever it first asks.
        for (const QString& n : names)
            fake->stored << server(n, false);
        fake->selected = selected;
        fake->tunnelInUse = tunnelInUse;
        ManageServerNotifier holder(fake);
        holder.deleteServer(removed);
        settle();
        QCOMPARE(fake->resets, resets);
        QCOMPARE(fake->reconnects, reconnects);
        QCOMPARE(holder.servers().size(), left);
    }

    // The owner's token may be used to ask the server for an invitation, but the text handed to
    // the share service must carry only that invitation. "A" and "B" are own servers and "J" is a
    // joined one.
    void sharingCarriesTheInvitationNeverTheOwnersToken()
    {
        TestEnvironment env;
        ScopedFakeShareService share;
        auto fake = std::make_shared<FakePrivateServerServices>();
        fake->stored = {server("A", false, "203.0.113.7"), server("B", false, "198.51.100.2"), server("J", true)};
        // The claims of this token come back in the link: "sub" as the alias and "exp" as the
        // expiry. The page has to decode the payload to get them.
        const QString invitation = tokenWith(R"({"sub":"Kim","exp":4102444800})");
        fake->inviteResult = invitation;
        PrivateServerNotifier holder(fake);
        ManageServerNotifier servers(fake);
        ManagePrivateServerModel page(&holder, &servers, nullptr);

        QVERIFY(!page.shareAccessKey("A")); // nothing kept yet: ask for an alias
        page.generateAccessKey("A", "  ");
        settle();
        // An alias of blanks only is refused before the core is asked for anything.
        QVERIFY(fake->calls.isEmpty());

        page.generateAccessKey("A", " Kim ");
        settle();
        // The alias arrives trimmed, " Kim " as "Kim". One request is enough here: the finished
        // invitation is shared straight away, with no further call from the test.
        QCOMPARE(fake->calls, QStringList{"invite|203.0.113.7|8443|owner-secret|Kim"});
        QCOMPARE(share->texts.size(), 1);
        QVERIFY(!share->texts.at(0).contains("owner-secret"));

        // The kept invitation serves the next own server at once.
        QVERIFY(page.shareAccessKey("B"));
        QCOMPARE(share->texts.size(), 2);
        // The shared text is a message that ends with the link, so the part after the last blank
        // is the link itself.
        const auto params = DeepLinkHandler::queryParameters(QUrl(share->texts.at(1).section(' ', -1)));
        // Address and name are those of "B", while the token is the invitation requested through
        // "A". The link is put together anew for the server being shared, and only the invitation
        // is reused.
        QCOMPARE(params.value("ip"), QStringLiteral("198.51.100.2"));
        QCOMPARE(params.value("name"), QStringLiteral("B"));
        QCOMPARE(params.value("token"), invitation);
        QCOMPARE(params.value("exp"), QStringLiteral("4102444800"));
        QCOMPARE(params.value("alias"), QStringLiteral("Kim"));

        QVERIFY(!page.shareAccessKey("J")); // joined servers are not shared
    }

    // An invitation that cannot be decoded is still kept as the core returned it, but no link can
    // be built from it. shareAccessKey() then returns false, the same answer as when nothing is
    // kept.
    void unreadableInvitationIsKeptButNotShared()
    {
        TestEnvironment env;
        ScopedFakeShareService share;
        auto fake = std::make_shared<FakePrivateServerServices>();
        fake->stored = {server("A", false)};
        fake->inviteResult = QStringLiteral("not-a-token");
        PrivateServerNotifier holder(fake);
        ManageServerNotifier servers(fake);
        ManagePrivateServerModel page(&holder, &servers, nullptr);
        page.generateAccessKey("A", "Kim");
        settle();
        QCOMPARE(page.cachedInvitation(), QStringLiteral("not-a-token"));
        QVERIFY(share->texts.isEmpty());
        QVERIFY(!page.shareAccessKey("A"));
    }
};

// QTEST_MAIN creates the application object before the tests run. The .moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPrivateServerState)
#include "tst_private_server_state.moc"
