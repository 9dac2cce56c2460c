/*
 * Checks the tunnel holder alone, with recording services in place of the core. A test posts
 * statuses to the status holder, as the core's messages would, or calls the tunnel holder
 * directly, and then reads the recorded calls, notifications and refreshes. The first status
 * posted only sets the state, so tests that need a real change post one before it. The refresh
 * after a connection runs on a timer, so its tests wait in real time.
 */
#include "core/localization/i18n.h"
#include "support/test_support.h"
#include "unit/vpn/fake_tunnel_services.h"

#include <QtTest>

namespace {
// A status before the one under test: none (the first message), a stream error, or a status.
enum class Before { nothing, streamError, status };

// Blocks without running the event loop. This works because the recording services answer with
// finished futures; an answer that needs the event loop would never arrive here.
Result<QString> waitFor(QFuture<Result<QString>> f)
{
    f.waitForFinished();
    return f.result();
}
} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(VPNStatus)

class TestVpnNotifier : public QObject {
    Q_OBJECT
private slots:
    // A notification of 0 means that none is expected. For rows without an earlier status,
    // "previous" is disconnected, the state the holder starts in.
    void reactsToEachChangeOfStatus_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<VPNStatus>("previous");
        QTest::addColumn<VPNStatus>("next");
        QTest::addColumn<int>("notification");
        QTest::addColumn<bool>("recordsAndRefreshes");

        using S = VPNStatus;
        // With nothing to compare it to, the first message is no change: a tunnel that is already
        // up gives no notice and no refresh.
        QTest::newRow("first message, connected") << Before::nothing << S::disconnected << S::connected << 0 << false;
        QTest::newRow("first message, disconnected") << Before::nothing << S::disconnected << S::disconnected << 0 << false;
        // A stream error does not count as an earlier status, so the message after it is treated
        // like a first one.
        QTest::newRow("after a stream error") << Before::streamError << S::disconnected << S::connected << 0 << false;
        // An attempt that never connected ends without a notice, unlike the three rows that
        // follow.
        QTest::newRow("connecting -> disconnected") << Before::status << S::connecting << S::disconnected << 0 << false;
        QTest::newRow("connected -> disconnected") << Before::status << S::connected << S::disconnected << 1002 << false;
        QTest::newRow("disconnecting -> disconnected") << Before::status << S::disconnecting << S::disconnected << 1002 << false;
        QTest::newRow("error -> disconnected") << Before::status << S::error << S::disconnected << 1002 << false;
        QTest::newRow("disconnected -> connected") << Before::status << S::disconnected << S::connected << 1001 << true;
        QTest::newRow("error -> connected") << Before::status << S::error << S::connected << 1001 << true;
        QTest::newRow("connecting -> connected") << Before::status << S::connecting << S::connected << 1001 << true;
        // A repeated status is not a new connection, so it is neither announced nor recorded
        // again.
        QTest::newRow("connected -> connected") << Before::status << S::connected << S::connected << 0 << false;
        QTest::newRow("disconnected -> disconnected") << Before::status << S::disconnected << S::disconnected << 0 << false;
        QTest::newRow("disconnected -> connecting") << Before::status << S::disconnected << S::connecting << 0 << false;
        QTest::newRow("connected -> disconnecting") << Before::status << S::connected << S::disconnecting << 0 << false;
        QTest::newRow("connecting -> error") << Before::status << S::connecting << S::error << 0 << false;
    }

    void reactsToEachChangeOfStatus()
    {
        QFETCH(Before, before);
        QFETCH(VPNStatus, previous);
        QFETCH(VPNStatus, next);
        QFETCH(int, notification);
        QFETCH(bool, recordsAndRefreshes);

        TestEnvironment env;
        TunnelFixture f;
        // For Before::nothing neither branch runs, which makes the status posted below the first
        // message.
        if (before == Before::status)
            f.post(previous);
        else if (before == Before::streamError)
            f.statuses->onStreamError(QStringLiteral("not a JSON object"));
        f.post(next);

        QCOMPARE(f.vpn->status(), next);
        QCOMPARE(f.calls->notifications.size(), notification ? 1 : 0);
        if (notification) {
            const auto& n = f.calls->notifications.first();
            QCOMPARE(n.id, notification);
            QCOMPARE(n.title, i18n(QStringLiteral("app_name")));
            QCOMPARE(n.body, i18n(notification == 1001 ? QStringLiteral("vpn_connected") : QStringLiteral("vpn_disconnected")));
            // The holder passes the delay on to the service. The fake only stores it, so the test
            // does not have to wait two seconds.
            QCOMPARE(n.delay, std::chrono::seconds(2));
            // Side effects come before the state changes.
            QCOMPARE(n.statusAtCall, previous);
        }
        QCOMPARE(f.calls->recordedAt.size(), recordsAndRefreshes ? 1 : 0);
        // The connection is already recorded, but the refresh is only scheduled at this point.
        QCOMPARE(f.vpn->isLocationRefreshPending(), recordsAndRefreshes);
        if (recordsAndRefreshes)
            QCOMPARE(f.calls->recordedAt.first(), previous);
    }

    void streamErrorLeavesTheStateAlone()
    {
        TestEnvironment env;
        TunnelFixture f;
        // This is a first message, so the empty notification list at the end covers both it and
        // the error.
        f.post(VPNStatus::connected);
        f.statuses->onStreamError(QStringLiteral("bad message"));
        QCOMPARE(f.vpn->status(), VPNStatus::connected);
        QVERIFY(f.statuses->hasStreamError());
        QVERIFY(f.calls->notifications.isEmpty());
    }

    void twoConnectsWithinASecondGiveOneRefresh()
    {
        TestEnvironment env;
        TunnelFixture f;
        // Needed so that the next status is a change; as a first message, connected would schedule
        // no refresh.
        f.post(VPNStatus::disconnected);
        f.post(VPNStatus::connected);
        QElapsedTimer clock;
        clock.start();
        // Less than the one-second delay, so the first refresh is still pending when the second
        // connection comes. That connection restarts the wait: the refresh is due about 1400 ms
        // after the first connect, not 1000.
        QTest::qWait(400);
        // Goes through disconnecting because connected after connected would not count as a new
        // connection.
        f.post(VPNStatus::disconnecting);
        f.post(VPNStatus::connected);
        const qint64 secondConnect = clock.elapsed();

        QTRY_COMPARE_WITH_TIMEOUT(f.calls->refreshedAt.size(), 1, 3000);
        // Allows 50 ms less than the full second, as timers and the clock reading are not exact.
        QVERIFY2(clock.elapsed() - secondConnect >= 950, "the refresh comes a second after the last connect");
        QCOMPARE(f.calls->refreshedAt.first(), VPNStatus::connected);
        // Longer than the delay, so a second refresh left over from the first connection would
        // show up.
        QTest::qWait(1200);
        QCOMPARE(f.calls->refreshedAt.size(), 1);
    }

    void pendingRefreshDiesWithTheHolder()
    {
        TestEnvironment env;
        TunnelFixture f;
        f.post(VPNStatus::disconnected);
        f.post(VPNStatus::connected);
        // The recorder holds a plain pointer to the holder, so it is cleared before the holder is
        // destroyed. A late call would then read disconnected instead of a dead object.
        f.calls->holder = nullptr;
        f.vpn.reset();
        // Outlasts the one-second delay, so the refresh would have run by now if its timer had
        // survived.
        QTest::qWait(1300);
        QVERIFY(f.calls->refreshedAt.isEmpty());
    }

    void switchActsByState_data()
    {
        QTest::addColumn<VPNStatus>("state");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::newRow("disconnected starts") << VPNStatus::disconnected << QStringList{QStringLiteral("start")};
        QTest::newRow("connected stops") << VPNStatus::connected << QStringList{QStringLiteral("stop")};
        QTest::newRow("error stops") << VPNStatus::error << QStringList{QStringLiteral("stop")};
        QTest::newRow("connecting is ignored") << VPNStatus::connecting << QStringList{};
        QTest::newRow("disconnecting is ignored") << VPNStatus::disconnecting << QStringList{};
    }

    void switchActsByState()
    {
        QFETCH(VPNStatus, state);
        QFETCH(QStringList, expectedCalls);
        TestEnvironment env;
        TunnelFixture f;
        // As a first message this sets the state without side effects, so whatever is recorded
        // later comes from the switch.
        f.post(state);
        const Result<QString> result = waitFor(f.vpn->onVPNStateChange());
        QVERIFY(result.has_value());
        // The ignored states also answer with success and an empty text, so a caller cannot tell
        // them from a start or stop that worked.
        QCOMPARE(*result, QString());
        QCOMPARE(f.calls->calls, expectedCalls);
        // The holder never moves on its own: only the core's messages change the state.
        QCOMPARE(f.vpn->status(), state);
    }

    void startUsesTheSavedLocation_data()
    {
        QTest::addColumn<QString>("savedType");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("expectedCall");
        QTest::newRow("private server") << "privateServer" << false << "connect privateServer Home box";
        QTest::newRow("catalogue location") << "halvixLocation" << false << "connect halvixLocation Home box";
        QTest::newRow("automatic") << "auto" << false << "start";
        // A saved type that is not known, or is empty, is treated as automatic and not as an
        // error.
        QTest::newRow("unknown type") << "moonbase" << false << "start";
        QTest::newRow("empty type") << "" << false << "start";
        // With force, the saved location is passed over even though it is valid.
        QTest::newRow("private server, forced") << "privateServer" << true << "start";
        QTest::newRow("catalogue location, forced") << "halvixLocation" << true << "start";
        QTest::newRow("automatic, forced") << "auto" << true << "start";
    }

    void startUsesTheSavedLocation()
    {
        QFETCH(QString, savedType);
        QFETCH(bool, force);
        QFETCH(QString, expectedCall);
        TestEnvironment env;
        TunnelFixture f;
        // Each row gets the same tag, the automatic ones too, where it must have no effect. Its
        // space shows that the name is passed on whole.
        f.calls->saved = {savedType, QStringLiteral("Home box")};
        QVERIFY(waitFor(f.vpn->startVPN(force)).has_value());
        QCOMPARE(f.calls->calls, QStringList{expectedCall});
    }

    // A selection that outlived its private server (removed in Manage) never reaches the core
    // with that server's name: start moves to Smart Location, a direct connect is refused.
    void removedPrivateServerIsNeverConnected()
    {
        TestEnvironment env;
        TunnelFixture f;
        f.calls->saved = {QStringLiteral("privateServer"), QStringLiteral("Home box")};
        f.calls->removedServers << QStringLiteral("Home box");
        QVERIFY(waitFor(f.vpn->startVPN()).has_value());
        // The order counts: the selection is forgotten first, and then the plain start is made. No
        // connect with the old name may stand between them.
        QCOMPARE(f.calls->calls, (QStringList{"forget", "start"}));

        // Cleared so that the check below sees only the direct connect. The name stays in the list
        // of removed servers.
        f.calls->calls.clear();
        QVERIFY(!waitFor(f.vpn->connectToServer(ServerLocationType::privateServer, QStringLiteral("Home box"))).has_value());
        QVERIFY(f.calls->calls.isEmpty());
    }

    void failuresComeBackUnchanged()
    {
        TestEnvironment env;
        TunnelFixture f;
        const Failure refused{QStringLiteral("raw"), QStringLiteral("Shown text")};
        f.calls->startAnswer = std::unexpected(refused);
        f.calls->connectAnswer = std::unexpected(refused);
        // This one has no text to show, so the raw error is all that can be compared for stop.
        f.calls->stopAnswer = std::unexpected(Failure{QStringLiteral("raw"), QString()});

        // The saved location is automatic by default, so this goes to the plain start and returns
        // its prepared answer.
        QCOMPARE(waitFor(f.vpn->startVPN()).error(), refused);
        QCOMPARE(waitFor(f.vpn->connectToServer(ServerLocationType::halvixLocation, QStringLiteral("de-1"))).error(), refused);
        QCOMPARE(waitFor(f.vpn->stopVPN()).error().error, QStringLiteral("raw"));

        // The switch passes the refusal on as it came.
        QCOMPARE(waitFor(f.vpn->onVPNStateChange()).error(), refused);
        // A refused start does not move the state either: no error status is made up from the
        // answer.
        QCOMPARE(f.vpn->status(), VPNStatus::disconnected);
    }
};

QTEST_MAIN(TestVpnNotifier)
#include "tst_vpn_notifier.moc"
