#include "core/localization/i18n.h"
#include "core/services/db/box.h"
#include "core/services/db/store_salvage.h"
#include "core/services/local_storage/local_storage_service.h"
#include "storage_test_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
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
    service.saveWebsites({Website{.domain = "one.example"}, Website{.domain = "two.example"}}).waitForFinished();
    service.close();
}

QString joinedDomains(const QList<Website>& sites)
{
    QStringList domains;
    for (const Website& w : sites)
        domains << w.domain;
    return domains.join(',');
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

// One start in a child: open the store, then do what the holders do (read the settings
// record, storing a first one when there is none; read the excluded websites and add one).
// Prints what it saw, each line led by the fault's name.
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
    if (fault == "write-own") {
        writeOwnStore();
        return 0;
    }
    const auto print = [&fault](const char* key, const QString& value) {
        std::printf("%s.%s %s\n", qPrintable(fault), key, qPrintable(QString(value).replace('\n', ' ')));
    };
    auto log = std::make_shared<RecordingLogPrinter>();
    setRootLogPrinter(log);
    LocalStorageService service;
    service.init().waitForFinished();
    print("open", service.isOpen() ? "1" : "0");
    if (service.isOpen()) {
        std::optional<AppSetting> setting;
        try {
            setting = service.getAppSetting();
        } catch (const std::exception& e) {
            print("unreadable", e.what());
        }
        print("setting", setting ? setting->email : QString());
        if (!setting) {
            AppSetting first;
            first.email = kChildEmail;
            try {
                service.updateAppSetting(first);
            } catch (const std::exception& e) {
                print("settings-save-failed", e.what());
            }
        }
        try {
            QList<Website> sites = service.getEnabledWebsites();
            print("websites", joinedDomains(sites));
            sites << Website{.domain = "added.example"};
            service.saveWebsites(sites).waitForFinished();
            print("save", "ok");
        } catch (const std::exception& e) {
            print("save", QStringLiteral("failed ") + e.what());
        }
    }
    print("problem", service.openProblem());
    service.markStoreRead();
    for (const QString& line : log->lines())
        print("log", line.section('\n', 0, 0));
    std::fflush(stdout);
    return 0;
}

struct ChildRun {
    bool exitedNormally = false;
    bool couldNotSetUp = false; // no rights to drop or to limit: the case cannot be shown here
    QString output;
    // The value a child printed under "<fault>.<key>"; a key without a dot is looked up
    // under any fault.
    QString value(const QString& key) const
    {
        for (const QString& line : output.split('\n')) {
            const QString name = line.section(' ', 0, 0);
            if (name == key || (!key.contains('.') && name.section('.', 1) == key))
                return line.mid(name.size() + 1);
        }
        return {};
    }
};

ChildRun startChild(const QString& fault, int timeoutMs = 60000)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {kChildFlag, fault});
    ChildRun run;
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
    }
    run.exitedNormally = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.couldNotSetUp = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 3;
    run.output = QString::fromUtf8(child.readAll());
    return run;
}

// Writes `bytes` over part of a file.
void patchFile(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The user's text for a case, without the folder and error that follow it.
QString told(const char* key) { return i18n(QString::fromLatin1(key)); }

// Runs `script` with sh in a mount namespace of its own (so that its mounts vanish with it);
// "$0" is the data home, "$1" this test program. Exit status 77 means the mount was refused.
struct ScriptRun {
    bool mountRefused = false;
    QString output;
};
ScriptRun runInPrivateMounts(const QString& dataHome, const QString& script)
{
    QProcess sh;
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start("unshare", {"-m", "--propagation", "private", "sh", "-c", script, dataHome,
                         QCoreApplication::applicationFilePath()});
    ScriptRun run;
    if (!sh.waitForStarted() || !sh.waitForFinished(120000)) {
        sh.kill();
        sh.waitForFinished();
        run.mountRefused = true;
        return run;
    }
    run.mountRefused = sh.exitCode() == 77 || sh.exitCode() == 127;
    run.output = QString::fromUtf8(sh.readAll());
    return run;
}

QStringList asideRowsOf(uint32_t entityId)
{
    auto store = openStore(storeDir());
    QStringList ids;
    store->read([&](Store::Transaction& txn) {
        store->forEachAsideRow(txn, entityId, [&](int64_t id, const void*, std::size_t) { ids << QString::number(id); });
        return 0;
    });
    return ids;
}
} // namespace

class TestStoreFaults : public QObject {
    Q_OBJECT
private slots:
    void faultsNeverCrashNorLoseOurData_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("opens");        // the faulty start has a store
        QTest::addColumn<QString>("problem");   // what the user is told ("" for nothing)
        QTest::addColumn<bool>("namesFolder");  // the text names the store's folder
        QTest::addColumn<bool>("movesAside");   // the files are kept beside the new store
        QTest::addColumn<QString>("setting");   // the settings record the faulty start reads

        QTest::newRow("read-only data file")
            << "read-only" << false << "Permission denied" << true << false << "";
        QTest::newRow("truncated data file")
            << "truncated" << true << told("storage_moved_aside_message") << true << true << "";
        QTest::newRow("random bytes") << "random" << true << told("storage_moved_aside_message") << true << true << "";
        QTest::newRow("full disk at first start")
            << "full-disk" << false << "failed to create store" << true << false << "";
        QTest::newRow("corrupt settings row")
            << "corrupt-setting" << true << told("storage_settings_reset_message") << false << false << "";
        QTest::newRow("first meta page damaged")
            << "meta-0" << true << told("storage_recovered_message") << true << true << kOwnEmail;
        QTest::newRow("second meta page damaged")
            << "meta-1" << true << told("storage_recovered_message") << true << true << kOwnEmail;
        QTest::newRow("empty data file") << "empty" << true << told("storage_empty_message") << false << false << "";
        QTest::newRow("store of a newer schema")
            << "newer-schema" << true << told("storage_moved_aside_message") << true << true << "";
    }

    void faultsNeverCrashNorLoseOurData()
    {
        QFETCH(QString, fault);
        QFETCH(bool, opens);
        QFETCH(QString, problem);
        QFETCH(bool, namesFolder);
        QFETCH(bool, movesAside);
        QFETCH(QString, setting);
        TestEnvironment env;
        const QString data = storeDir() + "/data.mdb";
        qint64 damagedSize = -1;
        QByteArray damagedBytes;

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
        } else if (fault == "meta-0") {
            patchFile(data, 16, QByteArray(4, '\0')); // the magic number of the first meta page
        } else if (fault == "meta-1") {
            patchFile(data, 4096, QByteArray(4096, '\0'));
        } else if (fault == "empty") {
            QVERIFY(QFile::resize(data, 0));
        } else if (fault == "newer-schema") {
            Model newer = getObjectBoxModel();
            newer.entities.at(0).lastProperty = {12, 99};
            auto store = Store::open(storeDir(), newer);
        }
        if (QFileInfo::exists(data)) {
            damagedSize = QFileInfo(data).size();
            QFile f(data);
            if (f.open(QIODevice::ReadOnly))
                damagedBytes = f.readAll();
        }

        const ChildRun first = startChild(fault);
        if (first.couldNotSetUp)
            QSKIP("this machine does not let the test drop its rights or limit its file size");
        QVERIFY2(first.exitedNormally, qPrintable("the start crashed:\n" + first.output));
        QCOMPARE(first.value("open") == "1", opens);
        const QString shown = first.value("problem");
        if (problem.isEmpty()) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown));
        } else {
            QVERIFY2(shown.contains(problem), qPrintable(shown));
            // The user learns which folder is concerned.
            if (namesFolder)
                QVERIFY2(shown.contains(env.appDirectory() + "/objectbox-db"), qPrintable(shown));
        }
        // Nothing of the user's is ever deleted.
        QVERIFY2(!first.output.contains("wiping"), qPrintable(first.output));
        QCOMPARE(brokenCopies().size(), movesAside ? 1 : 0);
        QVERIFY2(first.value("unreadable").isEmpty(), qPrintable(first.output));
        if (opens)
            QCOMPARE(first.value("setting"), setting);

        if (fault == "read-only") {
            // Nothing was deleted: our record is still there for the next start that may write.
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner));
            auto store = openStore(storeDir());
            QCOMPARE(Box<AppSetting>(store).getAll().at(0).email, kOwnEmail);
            return;
        }
        if (movesAside) {
            // The files are kept exactly as they were found.
            QFile kept(QFileInfo(storeDir()).absolutePath() + '/' + brokenCopies().at(0) + "/data.mdb");
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.size(), damagedSize);
            QVERIFY(kept.readAll() == damagedBytes);
        }
        if (fault == "full-disk") {
            // Failing cleanly leaves no half-written file to be taken for a damaged store.
            QVERIFY(!QFileInfo::exists(data));
        }
        if (fault.startsWith("meta-")) {
            // Recovered from the intact page's snapshot (the second page may hold the one before
            // the last commit, the websites' save), and the store takes edits.
            if (fault == "meta-0")
                QCOMPARE(first.value("websites"), "one.example,two.example");
            QCOMPARE(first.value("save"), "ok");
        }

        // The next start (the disk has room again) opens the store without moving anything,
        // and finds what the start before stored when it had a store.
        const ChildRun second = startChild("none");
        QVERIFY2(second.exitedNormally, qPrintable(second.output));
        QCOMPARE(second.value("open"), "1");
        QVERIFY2(second.value("problem").isEmpty(), qPrintable(second.output));
        QCOMPARE(brokenCopies().size(), movesAside ? 1 : 0);
        QCOMPARE(second.value("setting"), opens ? (setting.isEmpty() ? kChildEmail : setting) : QString());
    }

    // One damaged row hides nothing else, and the next edit neither fails on it nor deletes it.
    void oneBadRowKeepsTheOthers()
    {
        TestEnvironment env;
        writeOwnStore();
        {
            auto store = openStore(storeDir());
            const QByteArray junk("\x04\x00\x00\x00not a table at all", 22);
            Store::Transaction txn(*store, true);
            // The first of the two website rows.
            store->putRow(txn, EntityBinding<Website>::entityId, 1, junk.constData(), std::size_t(junk.size()));
            txn.commit();
        }
        const ChildRun run = startChild("bad-row");
        QVERIFY2(run.exitedNormally, qPrintable(run.output));
        QCOMPARE(run.value("websites"), "two.example");
        QCOMPARE(run.value("save"), "ok");
        QVERIFY2(run.output.contains("Skipping unreadable website row 1"), qPrintable(run.output));
        QVERIFY2(run.output.contains("Set aside unreadable website row 1"), qPrintable(run.output));

        auto store = openStore(storeDir());
        QStringList domains;
        for (const Website& w : Box<Website>(store).getAll())
            domains << w.domain;
        QCOMPARE(domains, (QStringList{"two.example", "added.example"}));
        store.reset();
        QCOMPARE(asideRowsOf(EntityBinding<Website>::entityId), QStringList{"1"});
    }

    // A store that another process has open (it holds the lock file's lock, or hangs inside a
    // write transaction) is not waited for: the start goes on without it at once.
    void storeInUseIsNotWaitedFor()
    {
        TestEnvironment env;
        writeOwnStore();
        const int fd = holdStoreLock(storeDir());
        QVERIFY(fd >= 0);
        QElapsedTimer clock;
        clock.start();
        const ChildRun run = startChild("in-use", 15000);
        ::close(fd);
        QVERIFY2(run.exitedNormally, qPrintable("the start hung or crashed:\n" + run.output));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.value("open"), "0");
        QVERIFY2(run.value("problem").contains(told("storage_in_use_message")), qPrintable(run.output));
        QCOMPARE(brokenCopies().size(), 0);

        const ChildRun after = startChild("none");
        QCOMPARE(after.value("setting"), kOwnEmail);
    }

    // Damaged pages that kill the reading process: the start after such a death does not
    // read the store in its own process again. It keeps the files aside, starts with the rows
    // that child processes could read, and says so; the start after that is a normal one.
    void damagedPagesCrashAtMostOnce()
    {
        TestEnvironment env;
        writeOwnStore();
        const QString data = storeDir() + "/data.mdb";
        // The main table's root becomes the file's last page, whose node offsets all point some
        // 60 KiB past its start: beyond the end of the file, inside LMDB's mapping. LMDB checks
        // page numbers but not offsets inside a page, and reads there.
        QFile f(data);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        const auto u64 = [&bytes](qint64 at) { return qFromLittleEndian<quint64>(bytes.constData() + at); };
        const qint64 newest = u64(16 + 128) > u64(4096 + 16 + 128) ? 0 : 4096;
        const quint64 root = u64(newest + 16 + 112);
        const quint64 last = u64(newest + 16 + 120);
        QVERIFY(bytes.size() / 4096 - qint64(last) <= 8);
        QByteArray page = bytes.mid(qint64(root) * 4096, 4096);
        const quint16 lower = qFromLittleEndian<quint16>(page.constData() + 12);
        for (int at = 16; at + 1 < lower; at += 2)
            qToLittleEndian<quint16>(0xfff0, page.data() + at);
        bytes.replace(qint64(last) * 4096, 4096, page);
        for (qint64 meta : {0, 4096})
            qToLittleEndian<quint64>(last, bytes.data() + meta + 16 + 112);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        const ChildRun first = startChild("crash");
        // Killed by the signal, or (under a sanitizer) ended by its report: never through.
        QVERIFY2(!first.exitedNormally && first.value("crash.problem").isNull(),
                 qPrintable("the damage did not kill the start that reads it:\n" + first.output));
        const ChildRun second = startChild("salvage");
        QVERIFY2(second.exitedNormally, qPrintable("the start after the crash crashed too:\n" + second.output));
        QCOMPARE(second.value("open"), "1");
        QVERIFY2(second.value("problem").contains(told("storage_salvaged_message")), qPrintable(second.output));
        QCOMPARE(brokenCopies().size(), 1);
        const ChildRun third = startChild("none");
        QVERIFY2(third.exitedNormally, qPrintable(third.output));
        QVERIFY2(third.value("problem").isEmpty(), qPrintable(third.output));
        QCOMPARE(brokenCopies().size(), 1);
    }

    // A damaged leaf of one table costs that table's unreadable rows only: the salvage reads
    // the others whole.
    void salvageKeepsWhatCanBeRead()
    {
        TestEnvironment env;
        writeOwnStore();
        // A start that died while reading: its marker is left.
        QFile marker(storeDir() + ".reading");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("999999999");
        marker.close();
        const ChildRun run = startChild("salvage");
        QVERIFY2(run.exitedNormally, qPrintable(run.output));
        QCOMPARE(run.value("setting"), kOwnEmail);
        QCOMPARE(run.value("websites"), "one.example,two.example");
        QCOMPARE(run.value("save"), "ok");
        QCOMPARE(brokenCopies().size(), 1);
        auto store = openStore(storeDir());
        QCOMPARE(Box<AppData>(store).getAll().size(), std::size_t(40));
    }

    // Real full disks (a 1 MiB tmpfs): LMDB writes its lock file through a mapping, where a
    // disk without a free block kills the process with SIGBUS instead of failing a call.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("existing");
        const QString mount = R"(mount -t tmpfs -o size=1m tmpfs "$0" || exit 77
)";
        const QString fill = R"(dd if=/dev/zero of="$0/filler" bs=4k >/dev/null 2>&1
)";
        QTest::newRow("at first start") << mount + fill + R"("$1" --store-fault-child tmpfs-first
)" << false;
        QTest::newRow("with a store") << mount + R"("$1" --store-fault-child write-own
)" + fill + R"("$1" --store-fault-child tmpfs-full
rm "$0/filler"
"$1" --store-fault-child tmpfs-after
)" << true;
    }

    void fullDisk()
    {
        QFETCH(QString, script);
        QFETCH(bool, existing);
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.dataHome()));
        const ScriptRun run = runInPrivateMounts(env.dataHome(), script);
        if (run.mountRefused)
            QSKIP("this machine does not allow a tmpfs mount here");
        QVERIFY2(!run.output.contains("Bus error") && !run.output.contains("core dumped"), qPrintable(run.output));
        ChildRun parsed;
        parsed.output = run.output;
        if (!existing) {
            QCOMPARE(parsed.value("tmpfs-first.open"), "0");
            QVERIFY2(parsed.value("tmpfs-first.problem").contains(told("storage_disk_full_message")),
                     qPrintable(run.output));
            return;
        }
        // The store opens; the edit is refused and reported, and nothing stored is lost.
        QCOMPARE(parsed.value("tmpfs-full.open"), "1");
        QCOMPARE(parsed.value("tmpfs-full.setting"), kOwnEmail);
        QCOMPARE(parsed.value("tmpfs-full.websites"), "one.example,two.example");
        QVERIFY2(parsed.value("tmpfs-full.save").startsWith("failed"), qPrintable(run.output));
        QCOMPARE(parsed.value("tmpfs-after.setting"), kOwnEmail);
        QCOMPARE(parsed.value("tmpfs-after.websites"), "one.example,two.example");
        QCOMPARE(parsed.value("tmpfs-after.save"), "ok");
    }
};

int main(int argc, char** argv)
{
    if (const std::optional<int> status = StoreSalvage::runChildIfRequested(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(QString::fromUtf8(argv[2]));
    TestStoreFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_store_faults.moc"
