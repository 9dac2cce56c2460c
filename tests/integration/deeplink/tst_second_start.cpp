#include "core/common/service_locator.h"
#include "core/deeplink/deep_link_callback_manager.h"
#include "core/deeplink/deep_link_handler.h"
#include "core/deeplink/single_instance.h"
#include "core/router/app_router.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// The running program is this test; the later start is the real program binary.
class TestSecondStart : public QObject {
    Q_OBJECT
private slots:
    // A runtime directory of its own for each test: an instance of an earlier test may still
    // hold its socket and lock.
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    }

    void laterStartHandsItsLinkOverAndEnds()
    {
        TestEnvironment env;
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        sl().registerSingleton<DeepLinkCallbackManager>(std::make_shared<DeepLinkCallbackManager>());
        QVERIFY(!SingleInstance::start({"halvix"}));
        DeepLinkHandler handler;
        handler.initDeepLinks(nullptr);
        // The socket opens after the window's first frame, here (no window) after a while: a
        // later start that comes before keeps trying until it can hand over.
        QVERIFY(!QFile::exists(SingleInstance::serverName()));

        QCOMPARE(runSecondStart({"halvix:///report-issue?type=3#details"}), 0);
        QCOMPARE(QFile::permissions(SingleInstance::serverName()) & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        const AppRouter& router = *sl().get<AppRouter>();
        QTRY_COMPARE(router.topRouteName(), QString("ReportIssue"));
        QCOMPARE(routeArgsText(router.entries().back().route->args()),
                 QString("ReportIssueArgs{key: null, description: #details, type: 3}"));
    }

    void laterStartWithoutLinkOnlyRaises()
    {
        TestEnvironment env; // should the hand-over fail, the program must not see real data
        SingleInstance running;
        QVERIFY(running.listen());
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        QCOMPARE(runSecondStart({}), 0);
        QCOMPARE(raised.size(), 1);
        QCOMPARE(raised.first().first().toString(), QString());
    }

    void socketLeftBehindIsReplaced()
    {
        TestEnvironment env;
        {
            QFile stale(SingleInstance::serverName());
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        QVERIFY(!SingleInstance::handOver("halvix:///logs", 500));
        SingleInstance running;
        QVERIFY(running.listen());
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        QCOMPARE(runSecondStart({"halvix:///logs"}), 0);
        QCOMPARE(raised.size(), 1);
        QCOMPARE(raised.first().first().toString(), QString("halvix:///logs"));
    }

    // Without a runtime directory the socket must not take a name in the shared temporary
    // directory that another user could have taken first.
    void withoutARuntimeDirectoryTheSocketIsPrivate_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("nothing there yet") << QString();
        QTest::newRow("an open directory of ours") << "open";
        QTest::newRow("a link to elsewhere") << "link";
    }

    void withoutARuntimeDirectoryTheSocketIsPrivate()
    {
        QFETCH(QString, planted);
        TestEnvironment env;
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        qputenv("TMPDIR", tmp.path().toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        const QString inTemp = tmp.path() + QStringLiteral("/org.vintorra.halvix-%1").arg(getuid());
        if (planted == "open") {
            QVERIFY(QDir().mkdir(inTemp));
            QVERIFY(QFile::setPermissions(inTemp, QFile::Permissions(0x7777)));
        } else if (planted == "link") {
            QVERIFY(QFile::link(elsewhere.path(), inTemp));
        }
        const QString name = SingleInstance::serverName();
        const QString dir = QFileInfo(name).absolutePath();
        if (planted == "link")
            QVERIFY2(dir.startsWith(QDir::homePath() + "/"), qPrintable(name));
        else
            QCOMPARE(dir, inTemp);
        QCOMPARE(QFileInfo(dir).permissions() & 0x0077, QFile::Permissions());
        QVERIFY(QFileInfo(dir).isDir() && !QFileInfo(dir).isSymLink());

        SingleInstance running;
        QVERIFY(running.listen());
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        QCOMPARE(runSecondStart({"halvix:///logs"}), 0);
        QCOMPARE(raised.size(), 1);
    }

    void cleanup() { qunsetenv("TMPDIR"); }

private:
    // Starts the program binary while this process runs the event loop; its exit code, or
    // -1 when it crashed or did not end.
    static int runSecondStart(const QStringList& arguments)
    {
        QProcess second;
        second.start(QStringLiteral(HALVIX_BINARY_DIR "/halvix"), arguments);
        if (!second.waitForStarted())
            return -1;
        QElapsedTimer timer;
        timer.start();
        while (second.state() != QProcess::NotRunning && timer.elapsed() < 20000)
            QTest::qWait(20);
        if (second.state() != QProcess::NotRunning || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    }

    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_MAIN(TestSecondStart)
#include "tst_second_start.moc"
