/*
 * Exercises the local storage service on real database files: first start, damaged or unavailable
 * stores, and saving and reading back each kind of record. A test sets up its environment first,
 * then where needed the log recorder, then a service whose init() it waits for. It writes through
 * the service and reads back the same way. What the service does not reveal is checked from
 * outside: through recorded log lines, through helpers that open the files once the service has
 * let go of them, or through a store captured by the opener passed to the constructor.
 */
#include "core/common/service_locator.h"
#include "core/models/mapper/user_mapper.h"
#include "core/services/db/box.h"
#include "core/services/db/schema.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/local_storage/store_problem_notice.h"
#include "core/router/app_router.h"
#include "halvix_app/startup.h"
#include "storage_test_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QtTest>

namespace {
// Replaces the root log printer, so it has to be called before the service does the work whose
// lines a test wants to see. Records pile up over several services in the same test.
std::shared_ptr<RecordingLogPrinter> recordLogs()
{
    auto log = std::make_shared<RecordingLogPrinter>();
    setRootLogPrinter(log);
    return log;
}

// Puts 32 KiB of one repeated byte where LMDB expects its data file. It has no valid meta page, so
// opening the environment fails.
void writeGarbage(const QString& dir)
{
    QDir().mkpath(dir);
    QFile f(dir + "/data.mdb");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(32 * 1024, '\x5a'));
}

// Opens the store on its own and counts raw rows without decoding them, so it also sees rows the
// service would not return. Callers first close or destroy the service that has the same directory
// open.
int rowsOf(uint32_t entityId)
{
    auto store = openStore(LocalStorageService::storeDirectory());
    Store::Transaction txn(*store, false);
    int n = 0;
    store->forEachRow(txn, entityId, [&](int64_t, const void*, std::size_t) { ++n; });
    return n;
}

// The schema record kept in the store's meta table.
std::string storedSchema()
{
    auto store = openStore(LocalStorageService::storeDirectory());
    Store::Transaction txn(*store, false);
    MDB_dbi meta;
    // With flags of 0 a missing table is an error and is not created, so a store without the
    // record gives an empty string.
    if (mdb_dbi_open(txn.handle(), "meta", 0, &meta) != 0)
        return {};
    // The length 6 leaves out the terminating zero, because LMDB compares keys by their exact
    // bytes. The cast is needed only since MDB_val holds a non-const pointer; the lookup does not
    // write to the key.
    MDB_val key{6, const_cast<char*>("schema")}, value;
    if (mdb_get(txn.handle(), meta, &key, &value) != 0)
        return {};
    // Copies the bytes into the string while the transaction is still open; LMDB's pointer into
    // its map is not valid afterwards.
    return {static_cast<const char*>(value.mv_data), value.mv_size};
}

// Builds two separate device lists: one device called "inner" under the user data, and the given
// number directly under the response. With 2 devices, saving the user therefore writes 3 device
// rows and 1 user data row.
UserResponseEntity userNamed(const QString& email, int devices)
{
    UserResponse r;
    r.mutable_legacyuserdata()->set_email(email.toStdString());
    r.mutable_legacyuserdata()->add_devices()->set_id("inner");
    for (int i = 0; i < devices; ++i)
        r.add_devices()->set_id(("d" + std::to_string(i)));
    return UserMapper::toEntity(r);
}

// Keeps the order of the sites, so comparisons check the order as well as the content.
QStringList domains(const QList<Website>& sites)
{
    QStringList out;
    for (const Website& w : sites)
        out << w.domain;
    return out;
}
} // namespace

// The tests share no state. Each makes its environment as a local declared before its services, so
// the services are destroyed while the directory still exists.
class TestLocalStorageService : public QObject {
    Q_OBJECT
private slots:
    // The first start creates the directory and seeds one location; the second must find both and
    // add nothing.
    void firstAndSecondStart()
    {
        TestEnvironment env;
        auto log = recordLogs();
        {
            LocalStorageService service;
            service.init().waitForFinished();
            QVERIFY(QFileInfo(env.appDirectory() + "/objectbox-db").isDir());
            // Settings are not seeded: before the first save there are none, while a selected
            // location already exists.
            QVERIFY(!service.getAppSetting());
            QCOMPARE(service.getSavedServerLocations().serverType, "auto");
        }
        const QStringList first = log->lines();
        const QString path = env.appDirectory() + "/objectbox-db";
        const QStringList expected{"DB-Logger Debug Initializing LocalStorageService",
                                   "DB-Logger Debug Using ObjectBox DB path: " + path,
                                   "DB-Logger Debug Checking if DB directory exists...",
                                   "DB-Logger Debug DB directory does not exist. Creating...",
                                   "DB-Logger Debug Opening ObjectBox store...",
                                   "DB-Logger Debug ObjectBox store opened successfully."};
        // Only the lines of this logger are compared, so output of others in between does no harm.
        // The first six must match exactly; the last holds a measured time and is matched by
        // pattern.
        QStringList dbLines = first.filter("DB-Logger");
        QCOMPARE(dbLines.mid(0, 6), expected);
        QVERIFY(QRegularExpression("^DB-Logger Info LocalStorageService initialized in \\d+ms$").match(dbLines.last()).hasMatch());
        // The block above has destroyed the service, so the files can be opened here by the
        // helper.
        QCOMPARE(rowsOf(EntityIds::serverLocation), 1);
        QCOMPARE(storedSchema(), encodeSchema(getObjectBoxModel()));

        {
            LocalStorageService service;
            service.init().waitForFinished();
        }
        // The log spans both starts, so a count of 1 means that the second did not create the
        // directory again. The unchanged row count likewise shows that the location was not seeded
        // twice.
        QCOMPARE(log->lines().filter("DB directory does not exist").size(), 1);
        QCOMPARE(rowsOf(EntityIds::serverLocation), 1);
    }

    // Files that cannot be read are moved aside (they may be the user's), never deleted.
    void unreadableStoreIsMovedAsideAndRecreated_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage-file") << "garbage" << "failed to create store: ";
        // Here the file itself can be opened; it is refused because its recorded schema is ahead
        // of the program's model.
        QTest::newRow("schema-ahead") << "schema" << "DB's last property ID";
    }

    // Either kind of damage must end the same way: the old files kept under a new name, and an
    // open, freshly seeded store in their place.
    void unreadableStoreIsMovedAsideAndRecreated()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        TestEnvironment env;
        const QString dir = LocalStorageService::storeDirectory();
        if (damage == "garbage") {
            writeGarbage(dir);
        } else {
            QDir().mkpath(dir);
            Model newer = getObjectBoxModel();
            // Moves the last property of the first entity past the one in the program's model, so
            // a later open with the usual model is refused. The store is closed at the end of this
            // block, before the service opens the same directory.
            newer.entities.at(0).lastProperty = {12, 99};
            auto store = Store::open(dir, newer);
            AppData a;
            Box<AppData>(store).put(a);
        }
        auto log = recordLogs();
        LocalStorageService service;
        service.init().waitForFinished();

        // The pointer leads into the recorder's vector, which may move its records when it grows.
        // Use it before anything more is logged.
        const LogRecord* error = log->find("Error opening ObjectBox store");
        QVERIFY2(error, qPrintable(log->lines().join('\n')));
        QCOMPARE(error->level, LogLevel::Error);
        QVERIFY(error->error->contains(reason));
        QVERIFY(error->stackTrace.has_value());
        // Only a schema mismatch logs this additional warning; it carries the same error text.
        if (damage == "schema") {
            const LogRecord* warning =
                log->find(QStringLiteral("ObjectBox schema mismatch detected \u2013 moving old DB aside\u2026"));
            QVERIFY(warning);
            QCOMPARE(warning->level, LogLevel::Warning);
            QCOMPARE(warning->error, error->error);
        }
        QVERIFY(log->lines().filter("wiping").isEmpty());
        // The directory is renamed with a suffix, hence the pattern. The size check below shows
        // that the data went along, and openProblem() must name the new place so that the user can
        // find it.
        const QStringList kept = QDir(env.appDirectory()).entryList({"objectbox-db.broken-*"}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
        QVERIFY(QFileInfo(env.appDirectory() + '/' + kept.first() + "/data.mdb").size() > 0);
        QVERIFY(service.openProblem().contains(kept.first()));
        // Both calls need an open store: no apps and the seeded location mean that a new one was
        // made.
        QVERIFY(service.getAllApps().isEmpty());
        QCOMPARE(service.getSavedServerLocations().displayName, "Smart Location");
    }

    // Without an open store the asynchronous operations fail through their future; none throws
    // at its caller.
    void asynchronousOperationsOfAClosedStoreFailThroughTheirFuture()
    {
        TestEnvironment env;
        LocalStorageService service;
        // Waiting on the future rethrows the exception stored in it. The call that makes the
        // future is evaluated before the lambda is entered, so an exception thrown directly at the
        // caller would not be caught here and would fail the test.
        const auto failsWithStoreError = [](QFuture<void> future) {
            try {
                future.waitForFinished();
            } catch (const StoreError&) {
                return true;
            } catch (...) {
            }
            return false;
        };
        // Round 0 uses a service that was never opened; round 1 uses the same one after it was
        // opened and closed.
        for (int closedYet = 0; closedYet < 2; ++closedYet) {
            QVERIFY(failsWithStoreError(service.saveApps({AppData{.name = "a"}})));
            QVERIFY(failsWithStoreError(service.saveWebsites({Website{.domain = "a.example"}})));
            QVERIFY(failsWithStoreError(service.savePrivateServer(PrivateServerEntity{})));
            QVERIFY(failsWithStoreError(service.deletePrivateServer("x")));
            service.init().waitForFinished();
            service.close();
        }
    }

    void aSecondFailureLeavesNoStoreAndStartUpGoesOn()
    {
        TestEnvironment env;
        auto log = recordLogs();
        int opens = 0;
        auto failing = [&opens](const QString&) -> std::shared_ptr<Store> {
            // The fault "incompatible" puts the blame on the files, so the service clears the way
            // and tries once more. The counter in the text tells the attempts apart: two are
            // expected, and the second is the one reported.
            throw StoreError("failed to create store: attempt " + std::to_string(++opens), StoreOpenFault::incompatible);
        };
        LocalStorageService service(failing);
        service.init().waitForFinished();
        QCOMPARE(opens, 2);
        QVERIFY(!service.isOpen());
        QVERIFY(service.openProblem().contains("failed to create store: attempt 2"));
        // Without a store the readers differ: getAllApps() throws, while getUser() logs the error
        // and returns nothing.
        QVERIFY_THROWS_EXCEPTION(StoreError, service.getAllApps());
        QVERIFY(!service.getUser());
        QVERIFY(log->find("Error getting user from local storage"));

        // Start-up goes on without the store: the later registrations are made.
        QDir(LocalStorageService::storeDirectory()).removeRecursively();
        QFile blocker(LocalStorageService::storeDirectory()); // a file where the directory belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Cuts the list after the first three entries, which include the store and the router
        // checked below, so the rest of the program's services are not started.
        std::vector<Startup::Registration> regs = Startup::serviceRegistrations();
        regs.erase(regs.begin() + 3, regs.end());
        Startup::injectServices(regs);
        QVERIFY2(!log->find("Error during service injection"), qPrintable(log->lines().join('\n')));
        QVERIFY(log->find("All services injected ✅"));
        QVERIFY(sl().isRegistered<AppRouter>());
        // The problem is kept in the registered service, which exists although its store could not
        // be opened.
        QVERIFY(sl().get<LocalStorageService>()->openProblem().contains(LocalStorageService::storeDirectory()));
        QVERIFY(QFileInfo(LocalStorageService::storeDirectory()).isFile()); // nothing deleted
    }

    // Errors that say nothing against the files (rights, space, memory, a lock): the files are
    // kept, the program runs without the store and the user is told once.
    void otherErrorsKeepTheFilesAndAreShownOnce_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("no access") << "cannot open environment: Permission denied";
        QTest::newRow("disk full") << "cannot commit transaction: No space left on device";
        QTest::newRow("no memory") << "cannot open environment: Cannot allocate memory";
        QTest::newRow("lock held") << "cannot open environment: Resource temporarily unavailable";
    }

    void otherErrorsKeepTheFilesAndAreShownOnce()
    {
        QFETCH(QString, reason);
        TestEnvironment env;
        {
            // Saves a setting with a working store first, so there is something to lose when the
            // next open fails.
            LocalStorageService first;
            first.init().waitForFinished();
            AppSetting s{.email = "mine@x.com"};
            first.updateAppSetting(s);
        }
        auto log = recordLogs();
        // Unlike the incompatible case, no fault is passed along with the error, and the service
        // must then leave the files where they are.
        LocalStorageService service([&reason](const QString&) -> std::shared_ptr<Store> {
            throw StoreError("failed to create store: " + reason.toStdString());
        });
        service.init().waitForFinished();
        QVERIFY(!service.isOpen());
        QVERIFY(log->find("Error opening ObjectBox store"));
        QVERIFY(log->lines().filter("wiping").isEmpty());

        AppRouter router;
        // show() returns true only if it put up the dialog. The second call below returns false
        // and the depth stays at 2, one dialog above the entry that was there before.
        QVERIFY(StoreProblemNotice::show(router, service));
        const StackEntry& dialog = router.entries().back();
        QCOMPARE(dialog.kind, StackEntryKind::dialog);
        const QString content = dialog.properties.value("content").toString();
        QVERIFY2(content.contains(LocalStorageService::storeDirectory()), qPrintable(content));
        QVERIFY2(content.contains(reason), qPrintable(content));
        QVERIFY(!StoreProblemNotice::show(router, service)); // once
        QCOMPARE(router.depth(), 2);

        // A service with the normal opener finds the setting again, which proves that the failed
        // open changed nothing in the files.
        LocalStorageService next;
        next.init().waitForFinished();
        QCOMPARE(next.getAppSetting()->email, "mine@x.com");
        QVERIFY(next.openProblem().isEmpty());
    }

    // Runs the complete list of registrations, where the earlier start-up check uses a shortened
    // one.
    void startupRegistersAndOpensTheStore()
    {
        TestEnvironment env;
        auto log = recordLogs();
        Startup::injectServices(Startup::serviceRegistrations());
        QVERIFY(sl().isRegistered<LocalStorageService>());
        QCOMPARE(sl().get<LocalStorageService>()->getSavedServerLocations().serverType, "auto");
        QVERIFY(log->find("All services injected ✅"));
    }

    void settingsAreUpdatedInPlace()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        AppSetting s{.locale = "en_US"};
        // The call writes the new row's id back into its argument, which is why a variable is
        // passed.
        service.updateAppSetting(s);
        QVERIFY(s.id > 0);
        // The copy keeps the id, so the same row is overwritten. The assignment inside the call
        // leaves s with the new values for the comparison below.
        service.updateAppSetting(s = s.copyWith({.blockAds = true}));
        QCOMPARE(*service.getAppSetting(), s);
        // Only one row is ever written; of several, the record is the first (lowest id).
        AppSetting second{.locale = "de_DE"};
        // This object has no id yet, so it becomes a second row with a higher one, and reading
        // still returns the first.
        service.updateAppSetting(second);
        QVERIFY(second.id > s.id);
        QCOMPARE(service.getAppSetting()->id, s.id);
    }

    void aDamagedSettingsRowIsSkippedAndReplaced()
    {
        TestEnvironment env;
        auto log = recordLogs();
        std::shared_ptr<Store> store;
        // The opener also leaves the opened store in the test's variable, giving direct access to
        // the store the service is using. The variable is declared first because the lambda refers
        // to it.
        LocalStorageService service([&store](const QString& dir) { return store = openStore(dir); });
        service.init().waitForFinished();
        AppSetting good{.locale = "en_US"};
        service.updateAppSetting(good);
        // The length is given because the bytes contain zeros, at which a plain string constructor
        // would stop.
        const QByteArray junk("\x04\x00\x00\x00junk", 8);
        store->write([&](Store::Transaction& txn) {
            // Writes raw bytes past the entity encoding. The id after the good row's avoids
            // overwriting it.
            store->putRow(txn, EntityIds::appSetting, good.id + 1, junk.constData(), std::size_t(junk.size()));
        });
        QCOMPARE(service.getAppSetting()->id, good.id); // the first row that reads back
        QVERIFY(log->find("Skipping unreadable settings row " + QString::number(good.id + 1)));

        good.locale = "fr_FR";
        service.updateAppSetting(good); // the damaged row is set aside by the next write
        // Only the good row is left in the table; the damaged one is not deleted but found among
        // the rows set aside below.
        QCOMPARE(Box<AppSetting>(store).getAll().size(), 1u);
        int aside = 0;
        store->read([&](Store::Transaction& txn) {
            store->forEachAsideRow(txn, EntityIds::appSetting, [&](int64_t id, const void*, std::size_t) {
                // Adds 1 only for the damaged row's id, so another row in that place would not
                // satisfy the check.
                aside += id == good.id + 1;
            });
            return 0;
        });
        QCOMPARE(aside, 1);
        QCOMPARE(service.getAppSetting()->locale, "fr_FR");
    }

    // A save replaces the whole set, and an empty list therefore clears it. Reading keeps the
    // saved order: "on2" comes second among the enabled apps once "off" is skipped, and b.com
    // stays ahead of a.com.
    void appsAndWebsitesAreReplaced()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        service.saveApps({AppData{.name = "on", .isEnabled = true}, AppData{.name = "off"}, AppData{.name = "on2", .isEnabled = true}})
            .waitForFinished();
        QCOMPARE(service.getAllApps().size(), 3);
        QCOMPARE(service.getEnabledApps().size(), 2);
        QCOMPARE(service.getEnabledApps().at(1).name, "on2");
        service.saveApps({}).waitForFinished();
        QVERIFY(service.getAllApps().isEmpty());

        service.saveWebsites({Website{.domain = "b.com"}, Website{.domain = "a.com"}}).waitForFinished();
        QCOMPARE(domains(service.getEnabledWebsites()), QStringList({"b.com", "a.com"}));
    }

    // Lists are read without icons; each icon is read by its row, and saving the list back
    // (changed or not) keeps every icon it did not load. An icon the caller gives replaces
    // the stored one; clearing iconInStore stores the app without one.
    void appIconsStayInTheStoreAcrossSaves_data()
    {
        // The optional separates two cases that must not be mixed up: no icon at all, and an icon
        // of zero bytes.
        QTest::addColumn<std::optional<QByteArray>>("stored");
        QTest::addColumn<QString>("change");
        QTest::addColumn<std::optional<QByteArray>>("after");
        // The explicit length of 9 keeps the bytes after the embedded zero.
        const std::optional<QByteArray> png = QByteArray("\x89PNG\0icon", 9), none;
        const std::optional<QByteArray> empty = QByteArray();
        QTest::newRow("icon kept") << png << "" << png;
        QTest::newRow("empty icon kept empty") << empty << "" << empty;
        QTest::newRow("no icon stays none") << none << "" << none;
        QTest::newRow("new bytes replace") << png << "new bytes" << std::optional(QByteArray("new"));
        QTest::newRow("flag cleared drops it") << png << "clear flag" << none;
        QTest::newRow("kept after enabling") << png << "enable" << png;
    }
    void appIconsStayInTheStoreAcrossSaves()
    {
        QFETCH(std::optional<QByteArray>, stored);
        QFETCH(QString, change);
        QFETCH(std::optional<QByteArray>, after);
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        const QByteArray otherIcon(3000, 'o'); // a row on overflow pages of its own
        // The row under test sits in the middle. Dropping "gone" later moves it from index 1 to 0,
        // so an icon matched by position instead of by row would end up with the wrong app.
        service.saveApps({AppData{.name = "gone", .iconBytes = QByteArray("x")},
                          AppData{.name = "app", .bundleId = "org.example.app", .iconBytes = stored},
                          AppData{.name = "other", .iconBytes = otherIcon}})
            .waitForFinished();

        QList<AppData> read = service.getAllApps();
        QCOMPARE(read.size(), 3);
        // The list carries no bytes, only the flag that an icon exists, which is also set for an
        // empty icon; the bytes come from getAppIcon().
        for (const AppData& a : read)
            QVERIFY(!a.iconBytes);
        QCOMPARE(read[1].iconInStore, stored.has_value());
        QCOMPARE(service.getAppIcon(read[1].id), stored);

        // The change is made on an app as the list returned it, without its bytes, just as a
        // caller would do. For "enable", copyWith() without arguments is expected to give an
        // enabled app.
        AppData app = read[1];
        if (change == "new bytes")
            app.iconBytes = QByteArray("new");
        else if (change == "clear flag")
            app.iconInStore = false;
        else if (change == "enable")
            app = app.copyWith();
        // The first row leaves the list; a new app joins it.
        service.saveApps({app, read[2], AppData{.name = "new", .iconBytes = QByteArray("n")}}).waitForFinished();

        read = service.getAllApps();
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[0].name, "app");
        QCOMPARE(read[0].isEnabled, change == "enable");
        QCOMPARE(service.getAppIcon(read[0].id), after);
        // The untouched neighbour must keep its large icon although the list that was saved did
        // not contain it.
        QCOMPARE(service.getAppIcon(read[1].id), std::optional(otherIcon));
        QCOMPARE(read[2].name, "new");
        QCOMPARE(service.getAppIcon(read[2].id), std::optional(QByteArray("n")));
        QVERIFY(read[2].id > read[1].id);
        // Asking for the icon of an id without a row gives no value rather than an error.
        QCOMPARE(service.getAppIcon(read[0].id - 1), std::nullopt); // the removed row
    }

    void overlappingSavesEndWithTheLastSet()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        QList<QFuture<void>> saves;
        // Save number i holds i % 5 + 1 sites, so the sets differ in size. The last one, 19, has
        // 19 % 5 = 4 and so the five domains s19-0 to s19-4.
        for (int i = 0; i < 20; ++i) {
            QList<Website> set;
            for (int j = 0; j <= i % 5; ++j)
                set << Website{.domain = QString("s%1-%2.com").arg(i).arg(j)};
            saves << service.saveWebsites(set);
        }
        // Waits for the newest save first; the index is signed so that the loop can end below 0.
        for (qsizetype i = saves.size() - 1; i >= 0; --i) // waiting must not reorder the saves
            saves[i].waitForFinished();
        QCOMPARE(domains(service.getEnabledWebsites()), QStringList({"s19-0.com", "s19-1.com", "s19-2.com", "s19-3.com", "s19-4.com"}));
    }

    void aSaveCutOffByCloseDoesNotStopTheNext()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        // Not waited for, so the close may come before or after the write. Both outcomes are
        // accepted, but a failure has to carry the message for a closed store.
        auto first = service.saveWebsites({Website{.domain = "x.com"}});
        service.close();
        try {
            first.waitForFinished(); // it may have run before the close
        } catch (const StoreError& e) {
            QCOMPARE(QString(e.what()), "the store is closed");
        }
        service.init().waitForFinished();
        // The same service must accept saves after being opened again. Saving replaces the set, so
        // only y.com is left whether or not x.com was written.
        service.saveWebsites({Website{.domain = "y.com"}}).waitForFinished();
        QCOMPARE(domains(service.getEnabledWebsites()), QStringList({"y.com"}));
    }

    // Only the response row is replaced; the user data and devices of the first save stay in their
    // tables. getUser() follows the relations of the current response, so the old rows do not show
    // up in its result.
    void saveUserTwiceKeepsTheOldRelatedRows()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        QVERIFY(!service.getUser());
        service.saveUser(userNamed("first@x.com", 2));
        service.saveUser(userNamed("second@x.com", 1));
        const auto user = service.getUser();
        QVERIFY(user);
        QCOMPARE(user->legacyuserdata().email(), "second@x.com");
        QCOMPARE(user->devices_size(), 1);
        QCOMPARE(user->legacyuserdata().devices_size(), 1);
        service.close();
        QCOMPARE(rowsOf(EntityIds::userResponse), 1);
        QCOMPARE(rowsOf(EntityIds::userData), 2);
        // The first save wrote 2 devices and the inner one, the second 1 and the inner one: 3 + 2
        // rows.
        QCOMPARE(rowsOf(EntityIds::device), 3 + 2);
    }

    void userWhoseUserDataIsGoneIsNoUser()
    {
        TestEnvironment env;
        auto log = recordLogs();
        std::shared_ptr<Store> store;
        LocalStorageService service([&store](const QString& dir) { return store = openStore(dir); });
        service.init().waitForFinished();
        service.saveUser(userNamed("a@x.com", 0));
        // Removes the related row behind the service's back. The response row stays, and its
        // broken relation must be logged and read as no user.
        Box<UserDataEntity>(store).removeAll();
        QVERIFY(!service.getUser());
        const LogRecord* r = log->find("Error getting user from local storage");
        QVERIFY(r);
        QCOMPARE(r->loggerName, "app-Logger");
    }

    void saveUserBeforeInitIsLogged()
    {
        TestEnvironment env;
        auto log = recordLogs();
        LocalStorageService service;
        // The method returns nothing and does not throw without a store, so the log is the only
        // sign of the failure; getAppSetting() throws instead.
        service.saveUser(userNamed("a@x.com", 0));
        QVERIFY(log->find("Error saving user to local storage"));
        QVERIFY_THROWS_EXCEPTION(StoreError, service.getAppSetting());
    }

    // Names need not be unique, so a deletion has to be exact about case and remove just one row.
    void privateServersAreSavedAndDeletedByExactName()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        for (const char* name : {"Home", "Work", "Home"})
            service.savePrivateServer(PrivateServerEntity{.serverName = name});
        // The futures of the saves were dropped, so the test polls until all three rows are there.
        QTRY_COMPARE(service.getPrivateServer().size(), 3);

        try {
            // The error travels through the future and is rethrown by the wait. If nothing is
            // thrown, QFAIL ends the test.
            service.deletePrivateServer("home").waitForFinished();
            QFAIL("a name that differs in case was deleted");
        } catch (const PrivateServerNotFound& e) {
            QCOMPARE(QString(e.what()), "Private server with name home does not exist");
        }
        QCOMPARE(service.getPrivateServer().size(), 3);

        // The puts run on separate workers: which "Home" got the lower id is not known in advance.
        std::vector<int64_t> homes;
        for (const PrivateServerEntity& p : service.getPrivateServer())
            if (p.serverName == "Home")
                homes.push_back(p.id);
        QCOMPARE(homes.size(), 2u);
        // Of two equal names the first in the list goes: homes[0] must be gone and homes[1] still
        // there.
        service.deletePrivateServer("Home").waitForFinished();
        const QList<PrivateServerEntity> left = service.getPrivateServer();
        QCOMPARE(left.size(), 2);
        QVERIFY(std::any_of(left.begin(), left.end(), [&](const auto& p) { return p.id == homes[1]; }));
        QVERIFY(std::none_of(left.begin(), left.end(), [&](const auto& p) { return p.id == homes[0]; }));
    }

    void selectedLocationIsReplaced()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        ServerLocationEntity chosen("vless-de", "halvixLocation", {.country = "Germany", .city = "Berlin"});
        // Saved twice on purpose: with the seeded location that makes three writes, yet a single
        // row may remain.
        service.saveServerLocation(chosen);
        service.saveServerLocation(chosen);
        QCOMPARE(service.getSavedServerLocations().serverName, "vless-de");
        service.close();
        QCOMPARE(rowsOf(EntityIds::serverLocation), 1);
    }

    void emptyLocationBoxGivesAnUnsavedInitialLocation()
    {
        TestEnvironment env;
        std::shared_ptr<Store> store;
        LocalStorageService service([&store](const QString& dir) { return store = openStore(dir); });
        service.init().waitForFinished();
        // Empties the table through the captured store, a state the service does not bring about
        // by itself, as init() seeds a location.
        Box<ServerLocationEntity>(store).removeAll();
        const ServerLocationEntity l = service.getSavedServerLocations();
        // An id of 0 marks an object that was never stored. Reading supplies the default without
        // writing it, so the table stays empty until updateInitialServerLocation() is called.
        QCOMPARE(l.id, 0);
        QCOMPARE(l.displayName, "Smart Location");
        QVERIFY(Box<ServerLocationEntity>(store).getAll().empty());
        service.updateInitialServerLocation();
        QCOMPARE(Box<ServerLocationEntity>(store).getAll().size(), 1u);
    }

    void closeTwiceDoesNothing()
    {
        TestEnvironment env;
        LocalStorageService service;
        service.init().waitForFinished();
        service.init().waitForFinished(); // already open: nothing happens
        // The second init() must leave the open store usable, and the repeated close() below must
        // not fail.
        QCOMPARE(service.getSavedServerLocations().serverType, "auto");
        service.close();
        service.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, service.getAllApps());
    }
};

// No GUI application is created; nothing tested here opens a window, and the router is examined
// only through its entries.
QTEST_GUILESS_MAIN(TestLocalStorageService)
#include "tst_local_storage_service.moc"
