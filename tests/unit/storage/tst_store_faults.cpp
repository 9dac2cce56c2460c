#include "core/services/db/box.h"
#include "core/services/local_storage/local_storage_service.h"
#include "storage_test_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

// The store under faults of its files and of the machine. Each start runs in a child process,
// so that a crash shows as a crash of the child, never of the test.

namespace {
constexpr const char* kChildFlag = "--store-fault-child";
const QString kOwnEmail = QStringLiteral("kept@example.com");
const QString kChildEmail = QStringLiteral("written-by-child@example.com");

QString storeDir() { return LocalStorageService::storeDirectory(); }

// A store of ours with a settings record and enough rows to span many pages.
void writeOwnStore()
{
    LocalStorageService service;
    service.init().waitForFinished();
    QVERIFY(service.isOpen());
    AppSetting setting;
    setting.email = kOwnEmail;
    service.updateAppSetting(setting);
    QList<AppData> apps;
    for (int i = 0; i < 40; ++i)
        apps << AppData{.name = QString("app%1").arg(i), .iconBytes = QByteArray(3000, char(i)), .isEnabled = true};
    service.saveApps(apps).waitForFinished();
    service.close();
}

QStringList brokenCopies()
{
    return QDir(QFileInfo(storeDir()).absolutePath()).entryList({"objectbox-db.broken-*"}, QDir::Dirs);
}

// As an unprivileged user (the tests may run as root, whom file rights do not stop): the
// environment's files are handed to "nobody" first.
std::optional<uid_t> nobodyUid()
{
    const passwd* pw = getpwnam("nobody");
    return pw ? std::optional<uid_t>(pw->pw_uid) : std::nullopt;
}

bool chownTree(const QString& root, uid_t uid, gid_t gid)
{
    bool ok = ::chown(QFile::encodeName(root).constData(), uid, gid) == 0;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && ok;
    return ok;
}

// One start in a child: open the store, then do what the settings holder does (read the
// settings record; store a first one when there is none). Prints what it saw.
int runChild(const QString& fault)
{
    if (fault == "read-only" && geteuid() == 0) {
        const passwd* pw = getpwnam("nobody");
        if (!pw || setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
            return 3;
    }
    if (fault == "full-disk") {
        // A disk with room for the lock file and the first pages only.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{12 * 1024, 12 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
    }
    auto log = std::make_shared<RecordingLogPrinter>();
    setRootLogPrinter(log);
    LocalStorageService service;
    service.init().waitForFinished();
    std::printf("open %d\n", service.isOpen() ? 1 : 0);
    std::printf("problem %s\n", qPrintable(service.openProblem().replace('\n', ' ')));
    if (service.isOpen()) {
        std::optional<AppSetting> setting;
        try {
            setting = service.getAppSetting();
        } catch (const std::exception& e) {
            std::printf("unreadable %s\n", e.what());
        }
        std::printf("setting %s\n", setting ? qPrintable(setting->email) : "");
        if (!setting) {
            AppSetting first;
            first.email = kChildEmail;
            service.updateAppSetting(first);
        }
    }
    for (const QString& line : log->lines())
        std::printf("log %s\n", qPrintable(line.section('\n', 0, 0)));
    std::fflush(stdout);
    return 0;
}

struct ChildRun {
    bool exitedNormally = false;
    bool couldNotSetUp = false; // no rights to drop or to limit: the case cannot be shown here
    QString output;
    QString value(const QString& key) const
    {
        for (const QString& line : output.split('\n'))
            if (line.startsWith(key + ' '))
                return line.mid(key.size() + 1);
        return {};
    }
};

ChildRun startChild(const QString& fault)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {kChildFlag, fault});
    ChildRun run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    run.exitedNormally = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.couldNotSetUp = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 3;
    run.output = QString::fromUtf8(child.readAll());
    return run;
}
} // namespace

class TestStoreFaults : public QObject {
    Q_OBJECT
private slots:
    void faultsNeverCrashNorWipeOurData_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("opens");        // the faulty start has a store
        QTest::addColumn<QString>("problem");   // what the user is told ("" for nothing)
        QTest::addColumn<bool>("wipes");        // files that are not ours are wiped
        QTest::addColumn<bool>("movesAside");   // a damaged store is kept beside the new one

        QTest::newRow("read-only data file") << "read-only" << false << "Permission denied" << false << false;
        QTest::newRow("truncated data file") << "truncated" << true << "objectbox-db.broken-" << false << true;
        QTest::newRow("random bytes") << "random" << true << "" << true << false;
        QTest::newRow("full disk at first start") << "full-disk" << false << "failed to create store" << false << false;
        QTest::newRow("corrupt settings row") << "corrupt-setting" << true << "" << false << false;
    }

    void faultsNeverCrashNorWipeOurData()
    {
        QFETCH(QString, fault);
        QFETCH(bool, opens);
        QFETCH(QString, problem);
        QFETCH(bool, wipes);
        QFETCH(bool, movesAside);
        TestEnvironment env;
        const QString data = storeDir() + "/data.mdb";
        qint64 damagedSize = -1;

        if (fault != "full-disk")
            writeOwnStore();
        if (fault == "read-only") {
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            if (geteuid() == 0) {
                const std::optional<uid_t> nobody = nobodyUid();
                if (!nobody)
                    QSKIP("running as root without a \"nobody\" user to drop to");
                QVERIFY(chownTree(env.home(), *nobody, *nobody));
            }
        } else if (fault == "truncated") {
            QVERIFY(QFile::resize(data, 3 * 4096));
            damagedSize = QFileInfo(data).size();
        } else if (fault == "random") {
            QFile f(data);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray bytes(64 * 1024, '\0');
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            f.write(bytes);
        } else if (fault == "corrupt-setting") {
            auto store = openStore(storeDir());
            const QByteArray junk("\x04\x00\x00\x00not a table at all", 22);
            Store::Transaction txn(*store, true);
            store->putRow(txn, EntityBinding<AppSetting>::entityId, 1, junk.constData(), std::size_t(junk.size()));
            txn.commit();
        }

        const ChildRun first = startChild(fault);
        if (first.couldNotSetUp)
            QSKIP("this machine does not let the test drop its rights or limit its file size");
        QVERIFY2(first.exitedNormally, qPrintable("the start crashed:\n" + first.output));
        QCOMPARE(first.value("open") == "1", opens);
        const QString told = first.value("problem");
        if (problem.isEmpty()) {
            QVERIFY2(told.isEmpty(), qPrintable(told));
        } else {
            QVERIFY2(told.contains(problem), qPrintable(told));
            // The user learns which folder is concerned.
            QVERIFY2(told.contains(env.appDirectory() + "/objectbox-db"), qPrintable(told));
        }
        QCOMPARE(first.output.contains("wiping old DB"), wipes);
        QCOMPARE(brokenCopies().size(), movesAside ? 1 : 0);
        QVERIFY2(first.value("unreadable").isEmpty(), qPrintable(first.output));

        if (fault == "read-only") {
            // Nothing was deleted: our record is still there for the next start that may write.
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner));
            auto store = openStore(storeDir());
            QCOMPARE(Box<AppSetting>(store).getAll().at(0).email, kOwnEmail);
            return;
        }
        if (movesAside) {
            const QString kept = QFileInfo(storeDir()).absolutePath() + '/' + brokenCopies().at(0) + "/data.mdb";
            QCOMPARE(QFileInfo(kept).size(), damagedSize);
        }
        if (fault == "full-disk") {
            // Failing cleanly leaves no half-written file to be taken for a damaged store.
            QVERIFY(!QFileInfo::exists(data));
        }

        // The next start (the disk has room again) opens the store without moving or wiping
        // anything, and finds the settings stored by the start before when it had a store.
        const ChildRun second = startChild("none");
        QVERIFY2(second.exitedNormally, qPrintable(second.output));
        QCOMPARE(second.value("open"), "1");
        QVERIFY2(second.value("problem").isEmpty(), qPrintable(second.output));
        QVERIFY(!second.output.contains("wiping old DB"));
        QCOMPARE(brokenCopies().size(), movesAside ? 1 : 0);
        QCOMPARE(second.value("setting"), opens ? kChildEmail : QString());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(QString::fromUtf8(argv[2]));
    TestStoreFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_store_faults.moc"
