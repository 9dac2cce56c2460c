#include "core/services/local_storage/local_storage_service.h"

#include "core/common/stack_trace.h"
#include "core/localization/i18n.h"
#include "core/models/mapper/user_mapper.h"
#include "core/services/db/box.h"
#include "core/services/db/data_file_check.h"
#include "core/services/db/store_salvage.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"

#include <QDateTime>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <algorithm>
#include <unistd.h>

namespace {
constexpr const char* kStoreDirectoryName = "objectbox-db";

// Runs one store step on a worker of `pool`; its failure reaches the future unchanged. The
// future carries no runnable, so waiting on it never runs the step on the waiting thread out
// of its queue's order.
QFuture<void> runStep(QThreadPool* pool, std::function<void()> step)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    pool->start([promise, step = std::move(step)] {
        try {
            step();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Moves a damaged store out of the way under a name that says when; nothing in it is deleted.
QString moveAside(const QString& path)
{
    const QString base = path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QDir().rename(path, target))
        throw StoragePathError(("Could not move " + path + " to " + target).toStdString());
    return target;
}

QString describe(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Left beside the store while a start opens and reads it; a start that finds it left by a
// start that died (a crash on a damaged page, say) does not read the store in its own process
// again. Written and removed once per start: no reading of the store is added to a normal start.
QString markerPath(const QString& storePath) { return storePath + QStringLiteral(".reading"); }

// The process that left the marker; 0 when it cannot be read.
qint64 markerOwner(const QString& marker)
{
    QFile file(marker);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

bool writeMarker(const QString& marker)
{
    QFile file(marker);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray::number(qint64(::getpid()))) > 0;
}

// The user's text for a store that the program runs without.
QString unavailableText(StoreOpenFault fault)
{
    switch (fault) {
    case StoreOpenFault::diskFull:
        return i18n(QStringLiteral("storage_disk_full_message"));
    case StoreOpenFault::inUse:
        return i18n(QStringLiteral("storage_in_use_message"));
    default:
        return i18n(QStringLiteral("storage_unavailable_message"));
    }
}

// Every readable row of a list; damaged rows are logged and left where they are (the next
// save of the list sets them aside).
template <class T, class Container = QList<T>>
Container readList(const std::shared_ptr<Store>& store, const char* what, T (*read)(const TableReader&) = &EntityBinding<T>::read)
{
    std::vector<int64_t> unreadable;
    Container rows = store->read([&](Store::Transaction& txn) {
        return Box<T>(store).template getAllReadableWith<Container>(txn, read, unreadable);
    });
    for (int64_t id : unreadable)
        dbLogger().error(QStringLiteral("Skipping unreadable ") + QLatin1String(what) + QStringLiteral(" row ")
                         + QString::number(id));
    return rows;
}

void logSetAside(const std::vector<int64_t>& ids, const char* what)
{
    for (int64_t id : ids)
        dbLogger().warning(QStringLiteral("Set aside unreadable ") + QLatin1String(what) + QStringLiteral(" row ")
                           + QString::number(id));
}

// A failed future for an operation called while the store is not open.
QFuture<void> notOpen()
{
    return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(StoreError("the store is not open")));
}

// The icon bytes of one stored app row; none when the row has no icon or is gone.
std::optional<QByteArray> storedAppIcon(const Box<AppData>& apps, Store::Transaction& txn, int64_t appId)
{
    std::optional<QByteArray> icon;
    apps.readRow(txn, appId, [&](const TableReader& row) { icon = row.getBytes(EntityBinding<AppData>::iconProperty); });
    return icon;
}

} // namespace

LocalStorageService::LocalStorageService(StoreOpener opener, QObject* parent)
    : QObject(parent), m_opener(std::move(opener))
{
    // Enough workers that a private-server step never waits for another.
    m_workers.setMaxThreadCount(4);
    m_appsQueue.setMaxThreadCount(1);
    m_websitesQueue.setMaxThreadCount(1);
}

LocalStorageService::~LocalStorageService()
{
    m_appsQueue.waitForDone();
    m_websitesQueue.waitForDone();
    m_workers.waitForDone();
    // A normal end: the store was not what ended the program.
    markStoreRead();
}

QString LocalStorageService::storeDirectory()
{
    return AppStorageUtils::getAppDirectory() + QLatin1Char('/') + QLatin1String(kStoreDirectoryName);
}

QFuture<void> LocalStorageService::init()
{
    // A second environment on the same files in one process would break LMDB's locking.
    if (m_store)
        return QtFuture::makeReadyFuture();
    m_openProblem.clear();
    QElapsedTimer timer;
    timer.start();
    dbLogger().debug(QStringLiteral("Initializing LocalStorageService"));
    QString path;
    try {
        path = storeDirectory();
        dbLogger().debug(QStringLiteral("Using ObjectBox DB path: ") + path);
        dbLogger().debug(QStringLiteral("Checking if DB directory exists..."));
        const QFileInfo dataFile(path + QStringLiteral("/data.mdb"));
        const bool emptyDataFile = dataFile.exists() && dataFile.size() == 0;
        const QString marker = markerPath(path);
        // Another process's marker, with the store open there, is that process's business.
        bool lastStartDied = false;
        if (!storeInUseElsewhere(path)) {
            const qint64 owner = QFileInfo::exists(marker) ? markerOwner(marker) : -1;
            lastStartDied = owner >= 0 && owner != ::getpid() && QFileInfo(path).isDir();
            if (!writeMarker(marker))
                dbLogger().warning(QStringLiteral("Could not write ") + marker);
            m_marker = marker;
        }
        if (lastStartDied)
            salvageAfterFailedStart(path);
        else
            openOrRecover(path);
        // LMDB starts a new store in an empty file as in a missing one; the user had data.
        if (emptyDataFile && m_openProblem.isEmpty()) {
            dbLogger().warning(QStringLiteral("The ObjectBox data file was empty; started with new data"));
            m_openProblem = i18n(QStringLiteral("storage_empty_message"));
        }
    } catch (const StoreError& e) {
        // Whatever is on disk stays as it is; the holders work from memory until the next start.
        dbLogger().error(QStringLiteral("Error opening ObjectBox store"), describe(e));
        m_store.reset();
        markStoreRead();
        reportUnavailable(path, describe(e), e.fault());
        return QtFuture::makeReadyFuture();
    } catch (const std::exception& e) {
        dbLogger().error(QStringLiteral("Error opening ObjectBox store"), describe(e));
        m_store.reset();
        markStoreRead();
        reportUnavailable(path, describe(e), StoreOpenFault::other);
        return QtFuture::makeReadyFuture();
    }
    // The store is open from here on: a failure to seed it (a full disk) leaves it open for
    // reading, and is reported as what it is.
    try {
        updateInitialServerLocation();
    } catch (const std::exception& e) {
        dbLogger().error(QStringLiteral("Could not store the initial server location"), describe(e));
        const auto* storeError = dynamic_cast<const StoreError*>(&e);
        if (storeError && storeError->fault() == StoreOpenFault::diskFull && m_openProblem.isEmpty())
            m_openProblem = i18n(QStringLiteral("storage_disk_full_message")) + QStringLiteral("\n") + path
                            + QStringLiteral("\n\n") + describe(e);
    }
    dbLogger().info(QStringLiteral("LocalStorageService initialized in ") + QString::number(timer.elapsed())
                    + QStringLiteral("ms"));
    return QtFuture::makeReadyFuture();
}

void LocalStorageService::markStoreRead()
{
    if (m_marker.isEmpty())
        return;
    QFile::remove(m_marker);
    m_marker.clear();
}

void LocalStorageService::salvageAfterFailedStart(const QString& path)
{
    dbLogger().error(QStringLiteral("The last start ended while reading the ObjectBox store; salvaging its rows"));
    const QString kept = moveAside(path);
    dbLogger().warning(QStringLiteral("ObjectBox store moved to ") + kept);
    std::vector<uint32_t> entities;
    for (const EntityDef& e : getObjectBoxModel().entities)
        entities.push_back(e.id.id);
    const QString program = m_salvageProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_salvageProgram;
    const StoreSalvage::Result salvaged = StoreSalvage::readTables(program, kept, entities);
    openCleanStore(path);
    std::size_t restored = 0;
    try {
        restored = StoreSalvage::restore(*m_store, salvaged.rows);
    } catch (const std::exception& e) {
        dbLogger().error(QStringLiteral("Could not store the salvaged rows"), describe(e));
    }
    dbLogger().warning(QStringLiteral("Salvaged ") + QString::number(restored) + QStringLiteral(" rows; unreadable tables: ")
                       + salvaged.lostTables.join(QStringLiteral(", ")));
    m_openProblem = i18n(QStringLiteral("storage_salvaged_message")) + QStringLiteral("\n") + kept;
}

void LocalStorageService::openOrRecover(const QString& path)
{
    try {
        openCleanStore(path);
        return;
    } catch (const StoreError& e) {
        if (keepsFilesInPlace(e.fault()))
            throw;
        // What cannot be read is never deleted: it may be the user's data (a store written by a
        // newer version of the program, or ours with a damaged page). It is moved aside.
        const QString message = describe(e);
        dbLogger().error(QStringLiteral("Error opening ObjectBox store"), message, currentStackTrace());
        if (e.fault() == StoreOpenFault::incompatible)
            dbLogger().warning(QStringLiteral("ObjectBox schema mismatch detected – moving old DB aside…"), message);
        const DataFileCheck check = checkDataFile(path);
        const QString kept = moveAside(path);
        dbLogger().warning(QStringLiteral("Damaged ObjectBox store moved to ") + kept, message);
        if (check.repairableMeta >= 0 && recoverFromIntactMeta(kept, path, check)) {
            m_openProblem = i18n(QStringLiteral("storage_recovered_message")) + QStringLiteral("\n") + kept
                            + QStringLiteral("\n\n") + message;
            return;
        }
        m_openProblem = i18n(QStringLiteral("storage_moved_aside_message")) + QStringLiteral("\n") + kept
                        + QStringLiteral("\n\n") + message;
    }
    // Once per start: a second failure is not retried.
    openCleanStore(path);
}

bool LocalStorageService::recoverFromIntactMeta(const QString& kept, const QString& path, const DataFileCheck& check)
{
    // The kept files stay as they were found; the repair is made on a copy.
    const QString copy = path + QStringLiteral("/data.mdb");
    if (!QDir().mkpath(path) || !QFile::copy(kept + QStringLiteral("/data.mdb"), copy) || !repairMetaPage(path, check)) {
        QFile::remove(copy);
        dbLogger().error(QStringLiteral("Could not repair the copy of the damaged store"));
        return false;
    }
    try {
        openCleanStore(path);
        dbLogger().warning(QStringLiteral("ObjectBox store recovered from its intact meta page ")
                           + QString::number(1 - check.repairableMeta));
        return true;
    } catch (const std::exception& e) {
        dbLogger().error(QStringLiteral("The repaired copy of the store did not open"), describe(e));
        m_store.reset();
        QFile::remove(copy);
        QFile::remove(path + QStringLiteral("/lock.mdb"));
        return false;
    }
}

void LocalStorageService::reportUnavailable(const QString& path, const QString& error, StoreOpenFault fault)
{
    // Without a path (the data directory itself could not be made) the error names it.
    m_openProblem = unavailableText(fault) + QStringLiteral("\n") + (path.isEmpty() ? error : path + QStringLiteral("\n\n") + error);
}

void LocalStorageService::openCleanStore(const QString& path)
{
    if (!QFileInfo(path).isDir()) {
        dbLogger().debug(QStringLiteral("DB directory does not exist. Creating..."));
        if (!QDir().mkpath(path))
            throw StoragePathError(("Could not create directory " + path).toStdString());
    }
    dbLogger().debug(QStringLiteral("Opening ObjectBox store..."));
    m_store = m_opener ? m_opener(path) : openStore(path);
    dbLogger().debug(QStringLiteral("ObjectBox store opened successfully."));
}

void LocalStorageService::close()
{
    markStoreRead();
    if (!m_store)
        return;
    m_store->close();
    m_store.reset();
}

Store& LocalStorageService::store() const
{
    if (!m_store)
        throw StoreError("the store is not open");
    return *m_store;
}

std::optional<AppSetting> LocalStorageService::getAppSetting()
{
    store();
    Store::Transaction txn(*m_store, false);
    std::vector<int64_t> unreadable;
    std::vector<AppSetting> rows = Box<AppSetting>(m_store).getAllReadable(txn, unreadable);
    for (int64_t id : unreadable)
        dbLogger().error(QStringLiteral("Skipping unreadable settings row ") + QString::number(id));
    // The user is told once that the settings were lost, when no readable record is left.
    if (!unreadable.empty() && rows.empty() && !m_settingsLossTold) {
        m_settingsLossTold = true;
        if (m_openProblem.isEmpty())
            m_openProblem = i18n(QStringLiteral("storage_settings_reset_message"));
    }
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

void LocalStorageService::updateAppSetting(AppSetting& setting)
{
    store();
    Box<AppSetting> settings(m_store);
    m_store->write([&](Store::Transaction& txn) {
        // A damaged row would otherwise stay beside the one written now for good; it is kept
        // in the table of set-aside rows.
        logSetAside(settings.setAsideUnreadable(txn), "settings");
        settings.put(txn, setting);
    });
}

QList<AppData> LocalStorageService::getAllApps()
{
    store();
    // Lists of apps are read whole and drawn a few rows at a time: the icons, most of each
    // row's bytes, are read when a row is shown.
    return readList<AppData>(m_store, "app", &EntityBinding<AppData>::readWithoutIcon);
}

std::optional<QByteArray> LocalStorageService::getAppIcon(int64_t appId)
{
    store();
    Store::Transaction txn(*m_store, false);
    return storedAppIcon(Box<AppData>(m_store), txn, appId);
}

QList<AppData> LocalStorageService::getEnabledApps()
{
    QList<AppData> apps = getAllApps();
    apps.removeIf([](const AppData& app) { return !app.isEnabled; });
    return apps;
}

template <class T>
QFuture<void> LocalStorageService::replaceAllInBackground(QThreadPool& queue, const QList<T>& records, const char* what)
{
    if (!m_store)
        return notOpen();
    const uint64_t storeId = m_store->id();
    // Each entity's saves run one after another on its own queue, whatever became of the one
    // before, so the rows stored in the end are those of the last save. A save is one
    // transaction: the old rows or the new ones, never neither.
    return runStep(&queue, [storeId, what, rows = std::vector<T>(records.begin(), records.end())]() mutable {
        std::shared_ptr<Store> store = Store::attach(storeId);
        Box<T> box(store);
        store->write([&](Store::Transaction& txn) {
            logSetAside(box.setAsideUnreadable(txn), what);
            box.replaceAll(txn, rows);
        });
    });
}

QFuture<void> LocalStorageService::saveApps(const QList<AppData>& apps)
{
    if (!m_store)
        return notOpen();
    const uint64_t storeId = m_store->id();
    // As replaceAllInBackground, but the icons that the caller never loaded are carried over
    // from the rows being replaced, in the same transaction.
    return runStep(&m_appsQueue, [storeId, rows = std::vector<AppData>(apps.begin(), apps.end())]() mutable {
        std::shared_ptr<Store> store = Store::attach(storeId);
        Box<AppData> box(store);
        store->write([&](Store::Transaction& txn) {
            logSetAside(box.setAsideUnreadable(txn), "app");
            if (std::none_of(rows.begin(), rows.end(), [](const AppData& app) { return app.id != 0; })) {
                box.replaceAll(txn, rows);
                return;
            }
            // Apps that have rows are written over them, each kept icon copied straight from
            // the row it replaces (nothing else changes the table in between); then the rows
            // of apps no longer listed go. The outcome is that of removing all and putting.
            std::vector<int64_t> written;
            written.reserve(rows.size());
            std::vector<uint64_t> scratch;
            for (AppData& app : rows) {
                if (app.iconInStore && !app.iconBytes && app.id != 0) {
                    box.readRow(txn, app.id, [&](const TableReader& old) {
                        app.iconBytes = old.peekBytes(EntityBinding<AppData>::iconProperty);
                    }, &scratch);
                    box.put(txn, app);
                    app.iconBytes.reset();
                } else {
                    box.put(txn, app);
                }
                written.push_back(app.id);
            }
            std::sort(written.begin(), written.end());
            store->removeRowsExcept(txn, EntityBinding<AppData>::entityId, written);
        });
    });
}

QList<Website> LocalStorageService::getEnabledWebsites()
{
    store();
    return readList<Website>(m_store, "website");
}

QFuture<void> LocalStorageService::saveWebsites(const QList<Website>& websites)
{
    return replaceAllInBackground(m_websitesQueue, websites, "website");
}

std::optional<UserResponse> LocalStorageService::getUser()
{
    try {
        store();
        // One read for the user and the rows its relations load while it is converted.
        return m_store->read([&](Store::Transaction& txn) -> std::optional<UserResponse> {
            std::vector<UserResponseEntity> users = Box<UserResponseEntity>(m_store).getAll(txn);
            if (users.empty())
                return std::nullopt;
            return LoginUserData::toUserResponse(users.front());
        });
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error getting user from local storage"), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

void LocalStorageService::saveUser(UserResponseEntity user)
{
    try {
        store();
        std::vector<UserResponseEntity> users{std::move(user)};
        Box<UserResponseEntity>(m_store).replaceAll(users);
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error saving user to local storage"), QString::fromUtf8(e.what()));
    }
}

QList<PrivateServerEntity> LocalStorageService::getPrivateServer()
{
    store();
    return readList<PrivateServerEntity>(m_store, "private server");
}

QFuture<void> LocalStorageService::savePrivateServer(const PrivateServerEntity& server)
{
    if (!m_store)
        return notOpen();
    const uint64_t storeId = m_store->id();
    // Returns at once; the future tells a caller who wants to know whether the row was written.
    return runStep(&m_workers,
                   [storeId, server = server]() mutable { Box<PrivateServerEntity>(Store::attach(storeId)).put(server); });
}

QFuture<void> LocalStorageService::deletePrivateServer(const QString& name)
{
    if (!m_store)
        return notOpen();
    const uint64_t storeId = m_store->id();
    std::optional<PrivateServerEntity> found;
    try {
        found = Box<PrivateServerEntity>(m_store).findFirst(PrivateServerEntity_::serverName.equals(name));
    } catch (...) {
        return QtFuture::makeExceptionalFuture<void>(std::current_exception());
    }
    if (!found) {
        const QString message = QStringLiteral("Private server with name ") + name + QStringLiteral(" does not exist");
        return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(PrivateServerNotFound(message.toStdString())));
    }
    const int64_t rowId = found->id;
    return runStep(&m_workers, [storeId, rowId] { Box<PrivateServerEntity>(Store::attach(storeId)).remove(rowId); });
}

ServerLocationEntity LocalStorageService::getSavedServerLocations()
{
    store();
    std::vector<ServerLocationEntity> rows = Box<ServerLocationEntity>(m_store).getAll();
    return rows.empty() ? initialServerLocation() : rows.front();
}

void LocalStorageService::saveServerLocation(ServerLocationEntity location)
{
    store();
    std::vector<ServerLocationEntity> locations{std::move(location)};
    Box<ServerLocationEntity>(m_store).replaceAll(locations);
}

void LocalStorageService::updateInitialServerLocation()
{
    store();
    Box<ServerLocationEntity> locations(m_store);
    m_store->write([&](Store::Transaction& txn) {
        if (m_store->rowCount(txn, EntityBinding<ServerLocationEntity>::entityId) == 0) {
            ServerLocationEntity initial = initialServerLocation();
            locations.put(txn, initial);
        }
    });
}
