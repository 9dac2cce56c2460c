/*
 * Exercises the object store from both ends: records go in and come back through the typed boxes,
 * while small helpers read or write the raw row bytes beneath them. Between them the tests cover
 * FlatBuffers table layout, id sequences, to-one and to-many relations, snapshots, schema checks
 * and failures to open. Tests share no stored data, since the setup step prepares the environment
 * and directory again before each run. A test that opens the same directory twice lets go of the
 * first store beforehand, because closing and reopening is part of what it checks.
 */
#include "core/services/db/box.h"
#include "core/services/db/schema.h"
#include "support/test_support.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>
#include <lmdb.h>

namespace {
// A FlatBuffers table written by hand, for rows that the program's writers never produce.
struct HandTable {
    // The table must be finished before bytes() is called, since FlatBuffers hands out its buffer
    // only in the finished state.
    TableBuilder builder;
    std::vector<uint8_t> bytes() const
    {
        return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
    }
};

// Fetches the stored bytes of one row without decoding them. The result is empty when the callback
// is not run, so an empty vector can mean either no row or a row of zero length.
std::vector<uint8_t> rawRow(Store& store, uint32_t entityId, int64_t id)
{
    std::vector<uint8_t> out;
    Store::Transaction txn(store, false);
    // The bytes are copied inside the callback because LMDB memory may be used only while its
    // transaction is open, and this one ends with the function.
    store.getRow(txn, entityId, id, [&](int64_t, const void* data, std::size_t size) {
        out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    });
    return out;
}

// Stores bytes as they are under an id chosen by the caller. No record binding is involved, so
// nothing here makes the bytes a valid table or makes the key agree with an id inside them.
void putRaw(Store& store, uint32_t entityId, int64_t id, const std::vector<uint8_t>& bytes)
{
    Store::Transaction txn(store, true);
    store.putRow(txn, entityId, id, bytes.data(), bytes.size());
    txn.commit();
}

// The vtable entries (field offsets) of a stored table, slot by slot.
std::vector<uint16_t> vtableOf(const std::vector<uint8_t>& row)
{
    // Values are read with memcpy because a position inside the vector need not be aligned for its
    // type. Neither reader checks bounds, so the row passed in has to be a complete table.
    auto rd32 = [&](std::size_t at) { uint32_t v; std::memcpy(&v, row.data() + at, 4); return v; };
    auto rd16 = [&](std::size_t at) { uint16_t v; std::memcpy(&v, row.data() + at, 2); return v; };
    // A FlatBuffers buffer starts with a 32-bit offset to its root table.
    const std::size_t table = rd32(0);
    int32_t back;
    std::memcpy(&back, row.data() + table, 4);
    // The table's first field is a signed distance that is subtracted from the table's position to
    // reach the vtable. With a table at 40 and a distance of 24, the vtable starts at 16.
    const std::size_t vt = table - static_cast<std::size_t>(back);
    const uint16_t size = rd16(vt);
    std::vector<uint16_t> entries;
    // The first four bytes of a vtable are two 16-bit sizes, its own and the table's, so the slots
    // start at 4. A vtable of 24 bytes therefore yields (24 - 4) / 2 = 10 entries. An entry of 0
    // means the field is absent.
    for (std::size_t i = 4; i < size; i += 2)
        entries.push_back(rd16(vt + i));
    return entries;
}

// Mixes characters of two, three and four UTF-8 bytes with right-to-left text. The rocket also
// takes two UTF-16 units in a QString, so a length counted in the wrong unit shows up as a changed
// string.
const QString kNonAscii = QStringLiteral("Ünïcødé — 北京 🚀 فارسی");
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot with the same name without that ending, which then runs once per row.
class TestObjectStore : public QObject {
    Q_OBJECT
private:
    TestEnvironment* m_env = nullptr;
    QString m_dir;
    std::shared_ptr<Store> open() { return openStore(m_dir); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so ids start at
    // 1 and a damaged file never reaches the next row.
    void init()
    {
        m_env = new TestEnvironment;
        m_dir = m_env->home() + "/db";
        QDir().mkpath(m_dir);
    }
    // Runs after the test function has returned, when the store pointers local to it are already
    // gone.
    void cleanup() { delete m_env; }

    void everyEntityRoundTrips()
    {
        auto store = open();
        // The icon's length is given explicitly because its first byte is zero and would otherwise
        // end the literal. The negative time checks that the sign survives.
        AppData app{.name = kNonAscii, .bundleId = "org.example.app", .iconBytes = QByteArray("\x00\x01\xff", 3),
                    .iconPath = "/usr/share/icons/a.png", .appPath = "/usr/bin/a", .isEnabled = true,
                    .lastUpdateTime = -42, .removed = true};
        Box<AppData>(store).put(app);
        const AppData a = Box<AppData>(store).getAll().at(0);
        QCOMPARE(a.name, kNonAscii);
        QCOMPARE(a.iconBytes, app.iconBytes);
        QCOMPARE(a.lastUpdateTime, -42);
        QVERIFY(a.isEnabled && a.removed);
        QCOMPARE(a.appPath, app.appPath);
        // A row larger than a page is stored apart and read in place.
        AppData big{.name = kNonAscii, .iconBytes = QByteArray(20000, '\x7f'), .lastUpdateTime = 77};
        Box<AppData>(store).put(big);
        // Rows come back in id order, so the second record put is at index 1.
        const AppData b = Box<AppData>(store).getAll().at(1);
        QCOMPARE(b.iconBytes, big.iconBytes);
        QCOMPARE(b.name, kNonAscii);
        QCOMPARE(b.lastUpdateTime, 77);

        AppSetting setting{.isSplitTunnelingOn = true, .locale = "fa_IR", .oAuthToken = kNonAscii, .userLoggedIn = true,
                           .blockAds = true, .email = "a@b.c", .showSplashScreen = false, .telemetryDialogDismissed = true,
                           .telemetryConsent = true, .successfulConnection = true, .routingModeRaw = "smart_routing",
                           .onboardingCompleted = true, .themeMode = "dark", .environment = "stage"};
        Box<AppSetting>(store).put(setting);
        QCOMPARE(Box<AppSetting>(store).getAll().at(0), setting);
        AppSetting defaults;
        // An empty string has to come back empty. Clearing these two fields would expose a reader
        // that fills in the record's own defaults for empty stored text.
        defaults.routingModeRaw.clear();
        defaults.themeMode.clear();
        Box<AppSetting>(store).put(defaults);
        QCOMPARE(Box<AppSetting>(store).getAll().at(1), defaults);

        PrivateServerEntity server{.serverName = kNonAscii, .externalIp = "10.0.0.1", .port = "443", .accessToken = "tok",
                                   .serverLocationName = "fra1 - frankfurt [DE]", .serverCountryCode = "DE",
                                   .protocol = "shadowsocks", .isJoined = true, .userSelected = true};
        Box<PrivateServerEntity>(store).put(server);
        const PrivateServerEntity s = Box<PrivateServerEntity>(store).getAll().at(0);
        QCOMPARE(s.toJson(), server.toJson());
        // Compared separately so that the check on this field does not depend on whether toJson()
        // includes it.
        QCOMPARE(s.protocol, server.protocol);

        Website site{.domain = kNonAscii};
        Box<Website>(store).put(site);
        QCOMPARE(Box<Website>(store).getAll().at(0).domain, kNonAscii);

        ServerLocationEntity location("us-east", "halvixLocation",
                                      {.country = kNonAscii, .city = "New York", .countryCode = "US",
                                       .displayName = "x - y", .protocol = "vless",
                                       .autoLocationParam = AutoLocationEntity{.country = "C", .tag = "vless-1"}});
        Box<ServerLocationEntity>(store).put(location);
        QCOMPARE(Box<ServerLocationEntity>(store).getAll().at(0), location);

        // The creation time does not fit in 32 bits, so a narrowing anywhere on the way would
        // change it.
        DeviceEntity device{.deviceId = "d1", .name = kNonAscii, .created = 1700000000123};
        Box<DeviceEntity>(store).put(device);
        const DeviceEntity d = Box<DeviceEntity>(store).getAll().at(0);
        QCOMPARE(d.name, kNonAscii);
        QCOMPARE(d.created, device.created);
    }

    void iconAbsentIsNotEmpty()
    {
        auto store = open();
        // An unset optional and a set optional holding no bytes are different states, and both
        // have to survive storage.
        AppData none;
        AppData empty{.iconBytes = QByteArray()};
        Box<AppData> apps(store);
        apps.put(none);
        apps.put(empty);
        const auto rows = apps.getAll();
        QVERIFY(!rows.at(0).iconBytes.has_value());
        QVERIFY(rows.at(1).iconBytes.has_value());
        QVERIFY(rows.at(1).iconBytes->isEmpty());
        // The absent icon leaves its slot out of the table.
        QCOMPARE(vtableOf(rawRow(*store, EntityIds::appData, none.id)).at(3), uint16_t(0));
        // Slots count from 0 and property ids from 1, so index 3 is property id 4. The empty icon
        // still takes a slot, and that is the only thing telling it apart from the absent one.
        QVERIFY(vtableOf(rawRow(*store, EntityIds::appData, empty.id)).at(3) != 0);
    }

    void tablesHaveOneSlotPerPropertyIdAndRetiredSlotsStayEmpty_data()
    {
        QTest::addColumn<uint32_t>("entityId");
        QTest::addColumn<int>("tableSize");
        QTest::addColumn<QList<int>>("emptySlots");
        // Each row ends in an empty slot, which shows that the vtable keeps its full length
        // instead of being trimmed after the last field in use. In the AppSetting row, 24 slots
        // less 9 empty ones leave 15 written. Slot 3 of AppData is empty only because the record
        // has no icon.
        QTest::newRow("AppData-without-icon") << EntityIds::appData << 10 << QList<int>{3, 9};
        QTest::newRow("AppSetting") << EntityIds::appSetting << 24 << QList<int>{1, 9, 10, 11, 15, 17, 18, 19, 23};
        QTest::newRow("ServerLocationEntity") << EntityIds::serverLocation << 12 << QList<int>{1, 2, 11};
    }

    void tablesHaveOneSlotPerPropertyIdAndRetiredSlotsStayEmpty()
    {
        QFETCH(uint32_t, entityId);
        QFETCH(int, tableSize);
        QFETCH(QList<int>, emptySlots);
        auto store = open();
        int64_t id = 0;
        // The last branch takes whatever id is left, so a data row for a further entity needs a
        // branch of its own here.
        if (entityId == EntityIds::appData) {
            AppData r;
            id = Box<AppData>(store).put(r);
        } else if (entityId == EntityIds::appSetting) {
            AppSetting r;
            id = Box<AppSetting>(store).put(r);
        } else {
            ServerLocationEntity r;
            id = Box<ServerLocationEntity>(store).put(r);
        }
        const std::vector<uint16_t> entries = vtableOf(rawRow(*store, entityId, id));
        QCOMPARE(int(entries.size()), tableSize);
        for (int i = 0; i < tableSize; ++i) {
            // Every property is written, defaults included; retired ids never are.
            QCOMPARE(entries[std::size_t(i)] == 0, emptySlots.contains(i));
        }
    }

    void missingSlotsReadAsDefaultsAndAnyNonZeroByteIsTrue()
    {
        auto store = open();
        HandTable t;
        // The string is created before the table is started, because FlatBuffers does not allow
        // one to be built inside an open table.
        const auto locale = t.builder.string("de_DE");
        t.builder.startTable(5); // written before the later properties existed
        t.builder.addLong(1, 7);
        // The value 2 is neither 0 nor 1, so this checks that a bool is read as non-zero instead
        // of being compared with 1. It also differs from the default of 0 passed last, which would
        // cause FlatBuffers to leave the field out.
        t.builder.AddElement<uint8_t>(slotOffset(3), 2, 0);
        t.builder.addOffset(4, locale);
        t.builder.finishTable();
        // The key is 7 as well, in agreement with the id written into the table.
        putRaw(*store, EntityIds::appSetting, 7, t.bytes());

        const AppSetting s = Box<AppSetting>(store).getAll().at(0);
        QCOMPARE(s.id, 7);
        QVERIFY(s.isSplitTunnelingOn);
        QCOMPARE(s.locale, "de_DE");
        QCOMPARE(s.routingModeRaw, QString()); // stored values are not replaced by record defaults
        QCOMPARE(s.themeMode, QString());
        QVERIFY(!s.showSplashScreen);
    }

    void rowsThatAreNotTablesAreReadErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The first two rows are too short to hold even the four-byte root offset. Explicit
        // lengths keep the zero bytes of the literals in the data.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("\x01\x00", 2);
        QTest::newRow("root-out-of-range") << QByteArray("\xff\xff\x00\x00\x00\x00\x00\x00", 8);
        QTest::newRow("text") << QByteArray("not a flatbuffers table at all");
        // A valid vtable whose text offset points past the end.
        QByteArray broken("\x0c\x00\x00\x00" "\x08\x00\x08\x00\x00\x00\x04\x00" "\x08\x00\x00\x00" "\xf0\xff\x00\x00", 20);
        QTest::newRow("string-out-of-range") << broken;
    }

    void rowsThatAreNotTablesAreReadErrors()
    {
        QFETCH(QByteArray, bytes);
        auto store = open();
        // The write accepts all of these bytes. The error is raised only when a typed read checks
        // the row.
        putRaw(*store, EntityIds::website, 1, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // One bad row makes the whole getAll() throw. It is not skipped silently.
        QVERIFY_THROWS_EXCEPTION(StoreError, Box<Website>(store).getAll());
    }

    void damagedRowsAreRejectedOrReadNeverCrash()
    {
        // Every single-byte change of a real row either verifies (and reads) or is refused.
        auto store = open();
        UserDataEntity data{.email = kNonAscii, .servers = "a,b", .deviceID = "dev"};
        Box<UserDataEntity>(store).put(data);
        const std::vector<uint8_t> row = rawRow(*store, EntityIds::userData, data.id);
        const EntityDef& entity = *programModel().entity(EntityIds::userData);
        // The fixed seed makes the damage the same on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (std::size_t at = 0; at < row.size(); ++at) {
            // Each round starts from the intact row, so damage never adds up. The random byte can
            // equal the one it replaces, in which case the row simply reads as before.
            std::vector<uint8_t> damaged = row;
            damaged[at] = static_cast<uint8_t>(random.bounded(256));
            try {
                // Reads straight from the damaged buffer without going through the store. Only
                // StoreError is caught, so any other exception still fails the test.
                const UserDataEntity read = EntityBinding<UserDataEntity>::read(TableReader(damaged.data(), damaged.size(), entity));
                Q_UNUSED(read);
            } catch (const StoreError&) {
            }
        }
        for (int n = 0; n < 2000; ++n) {
            // The upper bound is exclusive, which gives sizes from 1 to 95 bytes.
            std::vector<uint8_t> noise(random.bounded(1, 96));
            for (uint8_t& b : noise)
                b = static_cast<uint8_t>(random.bounded(256));
            try {
                Q_UNUSED(EntityBinding<UserDataEntity>::read(TableReader(noise.data(), noise.size(), entity)));
            } catch (const StoreError&) {
            }
        }
    }

    void idsAreAssignedAndReplaceTheirRow()
    {
        auto store = open();
        Box<Website> sites(store);
        Website a{.domain = "a.com"};
        Website b{.domain = "b.com"};
        // put() takes its argument by reference and writes the assigned id back into it. That is
        // why the later put of the same object replaces row 1 instead of adding a third.
        QCOMPARE(sites.put(a), 1);
        QCOMPARE(sites.put(b), 2);
        QCOMPARE(a.id, 1);
        a.domain = "c.com";
        QCOMPARE(sites.put(a), 1);
        QCOMPARE(sites.getAll().size(), 2u);
        QCOMPARE(sites.getAll().at(0).domain, "c.com");

        // Ids keep rising after removals; a caller's id is kept and moves the sequence on.
        QCOMPARE(sites.removeAll(), 2u);
        Website c{.domain = "d.com"};
        // Ids 1 and 2 are not handed out again although the box is empty, so an old id can never
        // come to mean a new row.
        QCOMPARE(sites.put(c), 3);
        Website given{.id = 10, .domain = "e.com"};
        QCOMPARE(sites.put(given), 10);
        Website next{.domain = "f.com"};
        // The explicit 10 was above the sequence and moved it, which makes the next id 11 and not
        // 4.
        QCOMPARE(sites.put(next), 11);
        QVERIFY(sites.remove(3));
        // The return value tells whether a row was there, so the second removal of the same id
        // gives false.
        QVERIFY(!sites.remove(3));
        QCOMPARE(sites.getAll().front().id, 10);
        // The stored bytes carry the assigned id in slot 0.
        QCOMPARE(TableReader(rawRow(*store, EntityIds::website, 11).data(), rawRow(*store, EntityIds::website, 11).size(),
                             *programModel().entity(EntityIds::website))
                     .getLong(1),
                 11);
    }

    void putManyIsOneTransactionAndEmptyDoesNothing()
    {
        auto store = open();
        Box<Website> sites(store);
        std::vector<Website> none;
        sites.putMany(none);
        QVERIFY(sites.getAll().empty());
        std::vector<Website> many{{.domain = "x"}, {.domain = "y"}};
        sites.putMany(many);
        // Ids are written back into the elements of the caller's vector.
        QCOMPARE(many[1].id, 2);
        QCOMPARE(sites.getAll().at(1).domain, "y");
    }

    // Within one write the sequence follows every put; it is stored with the commit only.
    void idSequenceMovesWithCommittedWritesOnly()
    {
        auto store = open();
        Box<Website> sites(store);
        // The ids become 1, 5 and 6: the explicit 5 in the middle moves the sequence for the
        // element after it within the same write.
        std::vector<Website> many{{.domain = "x"}, {.id = 5, .domain = "y"}, {.domain = "z"}};
        sites.putMany(many);
        QCOMPARE(many[2].id, 6);
        try {
            // The exception leaves the callback before the commit, so the row is dropped and the
            // sequence returns to where it was. The next put below receives 7 again.
            store->write([&](Store::Transaction& txn) {
                Website lost{.domain = "lost"};
                QCOMPARE(sites.put(txn, lost), 7);
                throw StoreError("abandoned");
            });
        } catch (const StoreError&) {
        }
        Website next{.domain = "next"};
        QCOMPARE(sites.put(next), 7);
        // The comma expression gives up this pointer before the directory is opened again. The 8
        // that follows can then only come from the sequence kept on disk.
        auto reopened = (store.reset(), open());
        Website after{.domain = "after"};
        QCOMPARE(Box<Website>(reopened).put(after), 8);
    }

    // Reads made while this thread has a read open share its snapshot, unless a write on the
    // thread has committed since: then they see that write.
    void readsInsideAReadSeeLaterWritesOfTheirThread()
    {
        auto store = open();
        Box<Website> sites(store);
        Website a{.domain = "a"};
        sites.put(a);
        store->read([&](Store::Transaction& outer) {
            QCOMPARE(sites.getAll().size(), 1u);
            Website b{.domain = "b"};
            sites.put(b);
            // The put above committed on this thread, so a box call without a transaction now
            // counts 2. The call given the outer transaction stays on the older snapshot and
            // counts 1.
            QCOMPARE(sites.getAll().size(), 2u);
            QVERIFY(sites.get(b.id).has_value());
            QCOMPARE(sites.getAll(outer).size(), 1u);
        });
    }

    void userWithUserDataAndTwoDeviceLists()
    {
        auto store = open();
        UserResponseEntity user;
        user.legacyID = 99;
        UserDataEntity data;
        data.email = "me@example.com";
        data.devices.add({.deviceId = "inner", .name = "Laptop"});
        user.legacyUserData.setTarget(data);
        user.devices.add({.deviceId = "outer-1"});
        user.devices.add({.deviceId = "outer-2"});
        // This one put also stores what the user refers to: the user data, the device inside it
        // and the two outer devices. That accounts for the 1 + 2 = 3 devices counted below.
        Box<UserResponseEntity>(store).put(user);

        QCOMPARE(Box<UserDataEntity>(store).getAll().size(), 1u);
        QCOMPARE(Box<DeviceEntity>(store).getAll().size(), 3u);
        const int64_t dataId = Box<UserDataEntity>(store).getAll().at(0).id;
        const auto row = rawRow(*store, EntityIds::userResponse, user.id);
        // A to-one relation is kept in the row as the target's id, here under property id 6.
        QCOMPARE(TableReader(row.data(), row.size(), *programModel().entity(EntityIds::userResponse)).getLong(6), dataId);

        const UserResponseEntity read = Box<UserResponseEntity>(store).getAll().at(0);
        QCOMPARE(read.legacyUserData.targetId(), dataId);
        QCOMPARE(read.legacyUserData.target()->email, "me@example.com");
        // The two relations are kept apart although both target devices.
        QCOMPARE(read.devices.size(), 2u);
        QCOMPARE(read.devices.items().at(1).deviceId, "outer-2");
        QCOMPARE(read.legacyUserData.target()->devices.size(), 1u);
        QCOMPARE(read.legacyUserData.target()->devices.items().at(0).name, "Laptop");
    }

    void toManyChangesAreWrittenAndVanishedTargetsSkipped()
    {
        auto store = open();
        Box<UserResponseEntity> users(store);
        UserResponseEntity user;
        user.devices.add({.deviceId = "a"});
        user.devices.add({.deviceId = "b"});
        user.devices.add({.deviceId = "c"});
        users.put(user);

        UserResponseEntity read = users.getAll().at(0);
        // This takes "a" off the list. With "e" added below, the links written are "b", "c" and
        // "e", while the device box holds all four.
        read.devices.removeAt(0);
        DeviceEntity existing{.deviceId = "e"};
        Box<DeviceEntity>(store).put(existing);
        read.devices.add(existing);
        users.put(read);
        QCOMPARE(Box<DeviceEntity>(store).getAll().size(), 4u); // unlinking never removes the target

        // The first object still lists "a", "b" and "c" with the ids its put assigned, so index 1
        // is "b" here. The user's link to it is left in place, and the next read has to pass over
        // it.
        Box<DeviceEntity>(store).remove(user.devices.items().at(1).id); // "b" vanishes
        QStringList ids;
        // Held in a named variable because the loop walks a list inside the record, which would
        // not outlive the temporary vector returned by getAll().
        const UserResponseEntity reread = users.getAll().at(0);
        for (const DeviceEntity& d : reread.devices.items())
            ids << d.deviceId;
        QCOMPARE(ids, QStringList({"c", "e"}));

        // An untouched holder writes nothing.
        UserResponseEntity again = users.getAll().at(0);
        again.legacyID = 5;
        users.put(again);
        QCOMPARE(users.getAll().at(0).devices.size(), 2u);
    }

    void queryFindsTheFirstExactMatch()
    {
        auto store = open();
        Box<PrivateServerEntity> servers(store);
        // The records receive ids 1 to 4 in this order. "alpha" matches both 2 and 4, and the
        // lower id is expected. Neither "Alpha" nor the query "ALPHA" matches it, so the
        // comparison is case-sensitive.
        for (const char* name : {"Alpha", "alpha", "Beta", "alpha"}) {
            PrivateServerEntity s{.serverName = name};
            servers.put(s);
        }
        QCOMPARE(servers.findFirst(PrivateServerEntity_::serverName.equals("alpha"))->id, 2);
        QCOMPARE(servers.findFirst(PrivateServerEntity_::serverName.equals("Beta"))->id, 3);
        QVERIFY(!servers.findFirst(PrivateServerEntity_::serverName.equals("ALPHA")));
    }

    void reopeningKeepsEveryRow()
    {
        {
            auto store = open();
            AppSetting s{.locale = "en_US"};
            Box<AppSetting>(store).put(s);
            UserResponseEntity u;
            u.legacyUserData.setTarget(UserDataEntity{.userId = 3});
            u.devices.add({.deviceId = "d"});
            Box<UserResponseEntity>(store).put(u);
        }
        auto store = open();
        QCOMPARE(Box<AppSetting>(store).getAll().at(0).locale, "en_US");
        const UserResponseEntity u = Box<UserResponseEntity>(store).getAll().at(0);
        QCOMPARE(u.legacyUserData.target()->userId, 3);
        QCOMPARE(u.devices.items().at(0).deviceId, "d");
        Website w;
        // Sequences belong to one entity each: the first website gets 1 although other entities
        // already have rows.
        QCOMPARE(Box<Website>(store).put(w), 1);
        AppSetting next;
        QCOMPARE(Box<AppSetting>(store).put(next), 2); // the sequence survived the reopen
    }

    void modelsThatContradictTheStoredSchemaFailToOpen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        // The second column is a fragment expected in the error text. Both uid rows share the same
        // wording.
        QTest::newRow("property-id-behind") << "lastProperty" << "DB's last property ID";
        QTest::newRow("entity-uid") << "entityUid" << "does not match";
        QTest::newRow("last-entity-behind") << "lastEntity" << "DB's last entity ID";
        QTest::newRow("property-uid") << "propertyUid" << "does not match";
    }

    void modelsThatContradictTheStoredSchemaFailToOpen()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        // The altered model is the one that gets recorded, and the program's own model is then
        // refused against it. So a raised last id in the record means that the program is behind.
        Model newer = getObjectBoxModel();
        EntityDef& setting = newer.entities.at(1);
        if (change == "lastProperty") {
            setting.lastProperty = {30, 1};
        } else if (change == "lastEntity") {
            newer.lastEntity = {20, 2};
        } else if (change == "entityUid") {
            setting.id.uid = 12345;
        } else {
            setting.properties.at(2).id.uid = 777;
        }
        // Opening once writes the altered schema, and the reset closes the store before the second
        // open.
        Store::open(m_dir, newer).reset();
        try {
            open();
            QFAIL("the open succeeded");
        } catch (const StoreError& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.startsWith("failed to create store: "), qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
        }
    }

    void aModelThatOnlyAddsIsAccepted()
    {
        // Records the program's current schema first, so the extended model below is checked
        // against an existing record and not an empty directory.
        open().reset();
        Model newer = getObjectBoxModel();
        newer.entities.at(6).properties.push_back({"note", PropertyType::String, {3, 42}, 0, {}, {}});
        // The last property id has to move together with the new property and carry the same id
        // and uid.
        newer.entities.at(6).lastProperty = {3, 42};
        { auto store = Store::open(m_dir, newer); }
        // The newer schema is now recorded: the old model falls behind it.
        QVERIFY_THROWS_EXCEPTION(StoreError, open());
    }

    void garbageFilesFailToOpen()
    {
        QFile f(m_dir + "/data.mdb");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'x'));
        // Closing writes out the buffered bytes, so the open below sees the whole file.
        f.close();
        try {
            open();
            QFAIL("the open succeeded");
        } catch (const StoreError& e) {
            QVERIFY(QString::fromUtf8(e.what()).startsWith("failed to create store: "));
        }
    }

    // What an open failure says about the files decides whether they may be wiped, must be
    // kept aside or must be left alone; a file cut short is refused before LMDB maps it.
    void openFailuresTellWhatTheFilesAre_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("fault");
        // The faults travel as plain ints because the data column is declared as int.
        const int damaged = int(StoreOpenFault::damaged);
        const int incompatible = int(StoreOpenFault::incompatible);
        QTest::newRow("cut short after the meta pages") << "cut-3-pages" << damaged;
        QTest::newRow("cut inside the second meta page") << "cut-inside-meta" << damaged;
        QTest::newRow("second meta page zeroed") << "zero-meta-1" << damaged;
        QTest::newRow("last page beyond any file") << "huge-last-page" << damaged;
        // Overwriting only the first page still counts as damage, since the second meta page shows
        // the file to be LMDB's. Once both are overwritten, nothing identifies it and the fault is
        // incompatible.
        QTest::newRow("first page overwritten, second meta intact") << "foreign-first-page" << damaged;
        QTest::newRow("not an LMDB file") << "foreign" << incompatible;
        QTest::newRow("another LMDB format version") << "version-2" << incompatible;
    }

    void openFailuresTellWhatTheFilesAre()
    {
        QFETCH(QString, damage);
        QFETCH(int, fault);
        {
            auto store = open();
            std::vector<AppData> apps;
            // Thirty icons of 5000 bytes come to 150,000 bytes, far more than the 12,288 left by a
            // cut to three pages, so the cut is certain to remove pages in use.
            for (int i = 0; i < 30; ++i)
                apps.push_back(AppData{.name = "a", .iconBytes = QByteArray(5000, 'i')});
            Box<AppData>(store).putMany(apps);
        }
        const QString data = m_dir + "/data.mdb";
        QFile f(data);
        QVERIFY(f.open(QIODevice::ReadWrite));
        auto patch = [&f](qint64 at, const QByteArray& bytes) { f.seek(at); f.write(bytes); };
        // These copy the value in the machine's own byte order, which is also the order LMDB uses
        // in its files.
        auto le32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
        auto le64 = [](uint64_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); };
        // The positions assume 4096-byte pages, with the two meta pages at 0 and 4096. A 16-byte
        // page header comes before the meta data, in which the format version is at 4 and the last
        // page number at 120. The version is therefore patched at 20 and 4116, the last page
        // number at 136 and 4232.
        if (damage == "cut-3-pages")
            f.resize(3 * 4096);
        else if (damage == "cut-inside-meta")
            f.resize(4096 + 64);
        else if (damage == "zero-meta-1")
            patch(4096, QByteArray(4096, '\0'));
        else if (damage == "huge-last-page")
            for (qint64 page : {0, 4096}) // the last page of both metas
                patch(page + 16 + 120, le64(uint64_t(1) << 40));
        else if (damage == "foreign-first-page")
            patch(0, QByteArray(4096, 'x'));
        else if (damage == "foreign")
            patch(0, QByteArray(2 * 4096, 'x'));
        else
            for (qint64 page : {0, 4096})
                patch(page + 16 + 4, le32(2));
        // The patches must reach the file before the store opens it.
        f.close();
        try {
            open();
            QFAIL("the open succeeded");
        } catch (const StoreError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("failed to create store: "), e.what());
            QCOMPARE(int(e.fault()), fault);
        }
    }

    void workersAttachByIdUntilClosed()
    {
        auto store = open();
        const uint64_t id = store->id();
        // Attaching returns the very same store object, not a second one on the same directory.
        QCOMPARE(Store::attach(id).get(), store.get());
        store->close();
        // The local pointer still keeps the object alive here, so it is close() that ends
        // attaching, not destruction.
        QVERIFY_THROWS_EXCEPTION(StoreError, Store::attach(id));
    }

    void schemaRecordRoundTrips()
    {
        const Model m = getObjectBoxModel();
        // Compares the encoded forms, so a field lost while decoding shows up as a difference
        // between the two encodings.
        QCOMPARE(encodeSchema(decodeSchema(encodeSchema(m))), encodeSchema(m));
        QVERIFY(!schemaConflict(m, m));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, decodeSchema("{]"));
    }
};

// Runs the tests on a core application without a GUI, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestObjectStore)
#include "tst_object_store.moc"
