/*
 * Runs the notification service against a fake notification server and checks both what that
 * server received and what was logged. Where a case needs the server, it is created before the
 * service, so that it is there by the time init() runs. init() returns a future the case waits on,
 * while delivery comes later and is awaited through a signal spy or the log. The root printer and
 * the translation table outlive a single case, so the first is replaced before each one and the
 * second emptied after it.
 */
#include "core/common/service_locator.h"
#include "core/localization/localization.h"
#include "core/localization/translation_table.h"
#include "core/services/logging/logger.h"
#include "core/services/notification/notification_service.h"
#include "support/fake_notification_server.h"
#include "support/test_support.h"
#include "halvix_app/startup.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Keeps the log records in the order they arrive, so first() and last() in the tests mean oldest
// and newest.
class RecordingPrinter : public LogPrinter {
public:
    void print(const LogRecord& record) override { records.append(record); }
    // Matches the level exactly: asking for Info does not bring back warnings or errors. The order
    // of arrival is kept.
    QStringList lines(LogLevel level) const
    {
        QStringList out;
        for (const auto& r : records)
            if (r.level == level)
                out.append(r.message);
        return out;
    }
    QList<LogRecord> records;
};
} // namespace

class TestNotificationService : public QObject {
    Q_OBJECT
private:
    // Shared between the test and the logging code, which is handed the same pointer, so the test
    // can read while the logger writes.
    std::shared_ptr<RecordingPrinter> m_log;

private slots:
    // The assignment inside the call stores and installs the same new recorder, so a test never
    // sees the records of the one before it.
    void init() { setRootLogPrinter(m_log = std::make_shared<RecordingPrinter>()); }
    void cleanup() { Localization::table().clear(); }

    void showsTheNotificationOnlyOnceItIsDue()
    {
        TestEnvironment env;
        // Installed again once the environment exists, so the recorder is the printer in force
        // whatever the environment's constructor set up.
        setRootLogPrinter(m_log);
        // The "View" expected among the actions below comes from this entry, so it must be in the
        // table before anything is scheduled.
        Localization::table().add("en-US", {{"open_notification", "View"}});
        FakeNotificationServer server;
        QVERIFY(server.isRegistered());

        NotificationService service;
        service.init().waitForFinished();
        QVERIFY(service.enabled());
        QVERIFY(m_log->lines(LogLevel::Info).contains("Notification plugin initialized: true"));
        QVERIFY(m_log->lines(LogLevel::Info).contains("Notifications enabled: true"));

        // Connected before scheduling, so that no emission can be missed.
        QSignalSpy shownSpy(&service, &NotificationService::notificationShown);
        QElapsedTimer clock;
        clock.start();
        service.scheduleNotification(1001, "Halvix", "VPN connected", 2s);
        QVERIFY(m_log->lines(LogLevel::Debug).contains("Scheduling notification (id: 1001) with delay: 2 seconds"));
        // The due time differs on each run, so only the fixed start of the message is compared.
        QVERIFY(m_log->lines(LogLevel::Info).last().startsWith("Notification scheduled (id: 1001) for time: "));

        // Ten seconds is just the limit for giving up. The lower bound is the check after it: the
        // clock started before the call, so a delivery after 1.9 seconds would be caught as too
        // early.
        QTRY_COMPARE_WITH_TIMEOUT(shownSpy.count(), 1, 10000);
        QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(server.shown().size(), 1);
        // A copy: the list grows below.
        const auto n = server.shown().first();
        QCOMPARE(n.appName, "Halvix");
        QCOMPARE(n.replacesId, 0u);
        QVERIFY(n.appIcon.endsWith("assets/images/halvix_app_icon.png"));
        QCOMPARE(n.summary, "Halvix");
        QCOMPARE(n.body, "VPN connected");
        // Actions travel as a flat list of key and label pairs, so one action makes two strings.
        QCOMPARE(n.actions, (QStringList{"default", "View"}));
        QCOMPARE(n.hints.value("urgency").toInt(), 2);
        QCOMPARE(n.expireTimeout, -1);

        // The same id again replaces the shown notification; a delay of 0 is accepted.
        service.scheduleNotification(1001, "Halvix", "VPN disconnected", 0s);
        QTRY_COMPARE(shownSpy.count(), 2);
        // The server is told the id it assigned itself, not 1001, so the service has to remember
        // which server id belongs to which of its own.
        QCOMPARE(server.shown().last().replacesId, n.assignedId);
        QVERIFY2(m_log->lines(LogLevel::Error).isEmpty(), qPrintable(m_log->lines(LogLevel::Error).join(QLatin1Char('\n'))));
    }

    void refusesADueTimeInThePast()
    {
        TestEnvironment env;
        setRootLogPrinter(m_log);
        FakeNotificationServer server;
        NotificationService service;
        service.init().waitForFinished();
        service.scheduleNotification(7, "t", "b", -1s);
        QCOMPARE(m_log->records.last().level, LogLevel::Error);
        QCOMPARE(m_log->records.last().message, "Error scheduling notification: scheduleTime must be in the future");
        QVERIFY(m_log->records.last().stackTrace.has_value());
        // Gives the event loop time to deliver a notification that was queued in spite of the
        // error; without it the empty list would prove nothing.
        QTest::qWait(50);
        QVERIFY(server.shown().isEmpty());
    }

    void startUpRegistersAndInitialisesTheService()
    {
        TestEnvironment env;
        setRootLogPrinter(m_log);
        Startup::injectServices(Startup::serviceRegistrations());
        // Set up after the window's first frame; with no window, once the wait for it ends.
        QVERIFY(!m_log->lines(LogLevel::Info).contains("Initializing NotificationService"));
        auto future = sl().getAsync<NotificationService>();
        // Polls with the event loop running. A blocking wait would hold up this thread's events,
        // on which the setup may depend.
        QTRY_VERIFY(future.isFinished());
        QVERIFY(m_log->lines(LogLevel::Info).contains("Initializing NotificationService"));
        QVERIFY(future.result()->enabled());
        QVERIFY(sl().get<NotificationService>() == future.result());
    }

    void disabledServiceLogsAndSkips()
    {
        TestEnvironment env;
        setRootLogPrinter(m_log);
        FakeNotificationServer server;
        // A connection name that was never opened gives a disconnected bus, so init() fails here
        // even though a server is registered.
        NotificationService service(QDBusConnection(QStringLiteral("no-such-connection")));
        service.init().waitForFinished();
        QVERIFY(!service.enabled());
        QVERIFY(m_log->lines(LogLevel::Error).first().startsWith("Error initializing notifications: "));

        service.scheduleNotification(1001, "Halvix", "VPN connected", 0s);
        // Compares the whole list, so a second warning would fail the test as well.
        QCOMPARE(m_log->lines(LogLevel::Warning),
                 QStringList{"Notifications are not enabled. Skipping notification with id: 1001"});
        QTest::qWait(50);
        QVERIFY(server.shown().isEmpty());
    }

    void failedDeliveryIsLoggedNotThrown()
    {
        TestEnvironment env;
        setRootLogPrinter(m_log);
        // No notification server on the bus.
        NotificationService service;
        service.init().waitForFinished();
        service.scheduleNotification(1002, "Halvix", "VPN disconnected", 0s);
        // The failure is reported after scheduleNotification() has returned, so the log is polled
        // and not read once.
        QTRY_VERIFY(!m_log->lines(LogLevel::Error).isEmpty());
        QVERIFY(m_log->lines(LogLevel::Error).first().startsWith("Error scheduling notification: "));
    }
};

QTEST_MAIN(TestNotificationService)
#include "tst_notification_service.moc"
