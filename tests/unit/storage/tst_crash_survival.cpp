#include "core/services/local_storage/local_storage_service.h"
#include "storage_test_support.h"
#include "support/test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>

// A child process writes settings and apps in a loop and reports each committed step on its
// standard output; the test kills it with SIGKILL at random moments and checks after every
// kill that the store opens, holds only whole records and lost nothing that was committed.

namespace {
constexpr const char* kWriterFlag = "--crash-writer";
constexpr int kKills = 30; // bounded: at most 50

int appsInGeneration(int generation) { return generation % 7 + 1; }

QString appName(int generation, int index) { return QString("gen%1-app%2").arg(generation).arg(index); }

// The child: continues from what the store holds and never stops on its own.
int runWriter()
{
    LocalStorageService service;
    service.init().waitForFinished();
    AppSetting setting = service.getAppSetting().value_or(AppSetting{});
    int step = setting.email.toInt();
    const QString padding(2000, QChar(0x00e9)); // bigger rows span more pages
    for (;;) {
        ++step;
        setting.email = QString::number(step);
        setting.locale = padding;
        service.updateAppSetting(setting);
        std::printf("S %d\n", step);
        std::fflush(stdout);

        QList<AppData> apps;
        for (int i = 0; i < appsInGeneration(step); ++i)
            apps << AppData{.name = appName(step, i), .iconBytes = QByteArray(300 * (i + 1), char(i)), .isEnabled = true};
        service.saveApps(apps).waitForFinished();
        std::printf("A %d\n", step);
        std::fflush(stdout);
    }
}
} // namespace

class TestCrashSurvival : public QObject {
    Q_OBJECT
private slots:
    void committedDataSurvivesKills()
    {
        TestEnvironment env;
        auto log = std::make_shared<RecordingLogPrinter>();
        setRootLogPrinter(log);
        int committedSettings = 0;
        int committedApps = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {kWriterFlag});
            QVERIFY(child.waitForStarted());
            // Let it write for a while, then kill it wherever it is.
            QVERIFY(child.waitForReadyRead(10000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(1, 40)));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 2)
                    continue;
                (parts[0] == "S" ? committedSettings : committedApps) = parts[1].toInt();
            }

            LocalStorageService service;
            service.init().waitForFinished();
            QVERIFY2(log->lines().filter("wiping").isEmpty(), "the store had to be wiped");

            const std::optional<AppSetting> setting = service.getAppSetting();
            QVERIFY(setting || committedSettings == 0);
            const int storedStep = setting ? setting->email.toInt() : 0;
            QVERIFY2(storedStep >= committedSettings, qPrintable(QString("%1 < %2").arg(storedStep).arg(committedSettings)));

            // Apps are either a whole generation no older than the last one reported, or none
            // when the kill fell between a save's removal and its put.
            const QList<AppData> apps = service.getAllApps();
            if (apps.isEmpty()) {
                QVERIFY(storedStep > committedApps || committedApps == 0);
                continue;
            }
            const int generation = apps.first().name.section('-', 0, 0).mid(3).toInt();
            QVERIFY(generation >= committedApps);
            QCOMPARE(apps.size(), appsInGeneration(generation));
            for (int i = 0; i < apps.size(); ++i) {
                QCOMPARE(apps[i].name, appName(generation, i));
                QCOMPARE(apps[i].iconBytes->size(), 300 * (i + 1));
            }
        }
        QVERIFY2(committedSettings > 0, "the writer never committed anything");
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kWriterFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runWriter();
    }
    QCoreApplication app(argc, argv);
    TestCrashSurvival test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crash_survival.moc"
