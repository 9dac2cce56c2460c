#include "core/models/mapper/user_mapper.h"
#include "core/services/local_storage/local_storage_service.h"
#include "storage_test_support.h"
#include "support/test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>

// A child process saves every kind of record in a loop (settings, selected location, user,
// apps, websites) and reports each committed step on its standard output; the test kills it
// with SIGKILL at random moments and checks after every kill that the store opens without a
// wipe and still holds, for every record, a whole value no older than the last one reported.

namespace {
constexpr const char* kWriterFlag = "--crash-writer";
constexpr int kKills = 40; // each kill costs two store opens; keep the test within seconds

int rowsInGeneration(int generation) { return generation % 7 + 1; }

QString appName(int generation, int index) { return QString("gen%1-app%2").arg(generation).arg(index); }
QString domain(int generation, int index) { return QString("gen%1-site%2.example").arg(generation).arg(index); }
QString locationName(int step) { return QString("gen%1").arg(step); }
QString userEmail(int step) { return QString("%1@example.com").arg(step); }

// The generation a text of the forms above was written in ("gen12-app3" → 12, "12@…" → 12).
int generationOf(const QString& text)
{
    return text.startsWith("gen") ? text.section('-', 0, 0).mid(3).toInt() : text.section('@', 0, 0).toInt();
}

void report(char kind, int step)
{
    std::printf("%c %d\n", kind, step);
    std::fflush(stdout);
}

// The child: continues from what the store holds and never stops on its own.
int runWriter()
{
    LocalStorageService service;
    service.init().waitForFinished();
    AppSetting setting = service.getAppSetting().value_or(AppSetting{});
    // Past start-up, as the program is once its first frame is out: a kill from here on is no
    // sign of a damaged store.
    service.markStoreRead();
    int step = setting.email.toInt();
    const QString padding(2000, QChar(0x00e9)); // bigger rows span more pages
    for (;;) {
        ++step;
        setting.email = QString::number(step);
        setting.locale = padding;
        service.updateAppSetting(setting);
        report('S', step);

        service.saveServerLocation(ServerLocationEntity(locationName(step), "halvixLocation", {.city = padding}));
        report('L', step);

        UserResponse user;
        user.mutable_legacyuserdata()->set_email(userEmail(step).toStdString());
        user.add_devices()->set_id("device");
        service.saveUser(UserMapper::toEntity(user));
        report('U', step);

        QList<AppData> apps;
        for (int i = 0; i < rowsInGeneration(step); ++i)
            apps << AppData{.name = appName(step, i), .iconBytes = QByteArray(300 * (i + 1), char(i)), .isEnabled = true};
        service.saveApps(apps).waitForFinished();
        report('A', step);

        QList<Website> sites;
        for (int i = 0; i < rowsInGeneration(step); ++i)
            sites << Website{.domain = domain(step, i)};
        service.saveWebsites(sites).waitForFinished();
        report('W', step);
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
        QMap<char, int> committed; // the last step reported per record kind
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {kWriterFlag});
            QVERIFY(child.waitForStarted());
            // Let it write for a while, then kill it wherever it is.
            QVERIFY(child.waitForReadyRead(10000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(1, 60)));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 2 && parts[0].size() == 1)
                    committed[parts[0][0]] = parts[1].toInt();
            }

            LocalStorageService service;
            service.init().waitForFinished();
            QVERIFY2(log->lines().filter("wiping").isEmpty(), "the store had to be wiped");

            const std::optional<AppSetting> setting = service.getAppSetting();
            QVERIFY(setting || committed['S'] == 0);
            const int storedStep = setting ? setting->email.toInt() : 0;
            QVERIFY2(storedStep >= committed['S'], qPrintable(QString("settings: %1 < %2").arg(storedStep).arg(committed['S'])));

            // The selection is never missing: before the first save it is the seeded one.
            const ServerLocationEntity location = service.getSavedServerLocations();
            if (committed['L'] > 0) {
                QVERIFY2(location.serverName.startsWith("gen"),
                         qPrintable("no saved selection after step " + QString::number(committed['L'])));
                QVERIFY(generationOf(location.serverName) >= committed['L']);
            }

            const std::optional<UserResponse> user = service.getUser();
            if (committed['U'] > 0) {
                QVERIFY2(user, qPrintable("no user after step " + QString::number(committed['U'])));
                QVERIFY(generationOf(QString::fromStdString(user->legacyuserdata().email())) >= committed['U']);
                QCOMPARE(user->devices_size(), 1);
            }

            // Lists are always one whole generation no older than the last one reported.
            auto verifyList = [&](const QStringList& names, char kind, const auto& nameOf) {
                if (committed[kind] == 0 && names.isEmpty())
                    return true;
                if (names.isEmpty())
                    return false;
                const int generation = generationOf(names.first());
                if (generation < committed[kind] || names.size() != rowsInGeneration(generation))
                    return false;
                for (int i = 0; i < names.size(); ++i)
                    if (names[i] != nameOf(generation, i))
                        return false;
                return true;
            };
            QStringList appNames, siteNames;
            for (const AppData& a : service.getAllApps())
                appNames << a.name;
            for (const Website& w : service.getEnabledWebsites())
                siteNames << w.domain;
            QVERIFY2(verifyList(appNames, 'A', appName),
                     qPrintable(QString("apps after step %1: %2").arg(committed['A']).arg(appNames.join(','))));
            QVERIFY2(verifyList(siteNames, 'W', domain),
                     qPrintable(QString("websites after step %1: %2").arg(committed['W']).arg(siteNames.join(','))));
        }
        QVERIFY2(committed['W'] > 0, "the writer never completed a round");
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
