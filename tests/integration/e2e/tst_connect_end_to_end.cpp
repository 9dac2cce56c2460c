// The real program binary on the simulated core, driven the way a desktop drives it: under
// a private X server and session bus with a status-notifier panel, through the tray menu the
// program exports over D-Bus (com.canonical.dbusmenu), and read the way a screen reader reads
// its window (AT-SPI), with the notification server and the core's own log as witnesses.
#include "core/common/app_assets.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "integration/e2e/accessible_tree.h"
#include "integration/e2e/program_run.h"
#include "support/fake_notification_server.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
StatusNotifierDesktop* desktop = nullptr;

} // namespace

class TestConnectEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!desktop)
            QSKIP("needs Xvfb and dbus-daemon");
        Localization::loadTranslations(AppAssets::directory());
    }

    void connectPickACityAndQuitFromTheTray()
    {
        TestEnvironment env;
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        FakeNotificationServer notifications;
        QVERIFY(notifications.isRegistered());
        AccessibilityBusLauncher a11yBus;
        QVERIFY(a11yBus.registerOnBus());
        ProgramRun run(R"({"tunnelDelayMs": 200, "functions": {}})");
        QVERIFY(run.process().waitForStarted(10000));
        const QString coreLog = env.appDirectory() + QStringLiteral("/logs/halvix.log");

        // The tray icon comes up in the panel with its menu.
        QTRY_VERIFY_WITH_TIMEOUT(desktop->lastItem().has_value(), 30000);
        const StatusNotifierDesktop::Item item = *desktop->lastItem();
        std::optional<TrayMenu> found;
        QTRY_VERIFY_WITH_TIMEOUT((found = ProgramRun::trayMenu(*desktop)).has_value(), 10000);
        const TrayMenu menu = *found;
        QTRY_VERIFY_WITH_TIMEOUT(menu.row(i18n(QStringLiteral("connect"))).has_value(), 20000);
        QString iconOff;
        QTRY_VERIFY_WITH_TIMEOUT(!(iconOff = item.iconSignature()).isEmpty(), 10000);

        // The window as a screen reader reads it: the home screen, once the introduction is left.
        AccessibleTree window(run.process().processId());
        QVERIFY(ProgramRun::leaveIntroduction(window, 30000));
        // The connect switch carries the status tile's name; the tile's own text is not exposed.
        const QString switchName = i18n(QStringLiteral("vpn_status"));
        QTRY_VERIFY_WITH_TIMEOUT(window.shownNames().contains(switchName), 10000);
        QVERIFY(!window.isChecked(switchName));

        // Switch on: the core connects, the icon changes, "connected" is announced two seconds later.
        const auto coreLogHas = [&](const QString& text, qsizetype times = 1) {
            return [&coreLog, text, times] { return readTextFile(coreLog).count(text) >= times; };
        };
        QVERIFY(menu.clickUntil(i18n(QStringLiteral("connect")), true, coreLogHas(QStringLiteral("connecting (auto)")),
                                30000));
        QTRY_VERIFY_WITH_TIMEOUT(coreLogHas(QStringLiteral("msg=\"connected\""))(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(item.iconSignature() != iconOff, 10000);
        const qint64 iconChangedAt = notifications.elapsedMs();
        QTRY_VERIFY_WITH_TIMEOUT(menu.row(i18n(QStringLiteral("disconnect"))).has_value(), 10000);
        qint64 shownAt = -1;
        QTRY_COMPARE_WITH_TIMEOUT(notifications.countShown(i18n(QStringLiteral("vpn_connected")), &shownAt), 1,
                                  15000);
        // The icon was seen changed a little after the change itself, so allow for the polling.
        QVERIFY2(shownAt - iconChangedAt >= 1200,
                 qPrintable(QStringLiteral("shown %1 ms after the icon changed").arg(shownAt - iconChangedAt)));
        QVERIFY(readTextFile(env.appDirectory() + QStringLiteral("/logs/halvix_ui.log"))
                    .contains(QStringLiteral("Notification scheduled (id: 1001)")));
        QTRY_VERIFY_WITH_TIMEOUT(window.isChecked(switchName), 10000);

        // Pick a city from the location sub-menu: the core is asked to connect to its tag.
        QTRY_VERIFY_WITH_TIMEOUT(menu.row(QStringLiteral("Berlin"), false).has_value(), 20000);
        QVERIFY(menu.clickUntil(QStringLiteral("Berlin"), false,
                                coreLogHas(QStringLiteral("connecting to halvixLocation shadowsocks-de-berlin-1")), 30000));
        QTRY_VERIFY_WITH_TIMEOUT(coreLogHas(QStringLiteral("msg=\"connected\""), 2)(), 20000);

        // Quit: the tunnel stops and the program ends with 0.
        QVERIFY(menu.clickUntil(i18n(QStringLiteral("quit")), true,
                                [&] { return run.process().state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        const QString log = readTextFile(coreLog);
        QVERIFY2(log.lastIndexOf(QStringLiteral("msg=\"disconnected\"")) > log.lastIndexOf(QStringLiteral("msg=\"connected\"")),
                 qPrintable(log));
    }
};

int main(int argc, char* argv[])
{
    StatusNotifierDesktop d;
    const bool prepared = d.prepare();
    QCoreApplication app(argc, argv);
    if (prepared && d.start())
        desktop = &d;
    TestConnectEndToEnd test;
    const int failed = QTest::qExec(&test, argc, argv);
    desktop = nullptr;
    return failed;
}

#include "tst_connect_end_to_end.moc"
