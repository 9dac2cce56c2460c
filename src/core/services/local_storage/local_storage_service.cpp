#include "core/services/local_storage/local_storage_service.h"

#include "core/common/stack_trace.h"
#include "core/localization/i18n.h"
#include "core/models/mapper/user_mapper.h"
#include "core/services/db/box.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <algorithm>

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

// Deletes the store directory. Only ever the program's own store directory: a link in its
// place is removed without following it.
void removeStoreDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (info.fileName() != QLatin1String(kStoreDirectoryName)
        || QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(AppStorageUtils::getAppDirectory()).canonicalFilePath())
        throw StoragePathError(("Refusing to delete " + path).toStdString());
    if (info.isSymLink() || info.isFile()) {
        if (!QFile::remove(path))
            throw StoragePathError(("Could not delete " + path).toStdString());
        return;
    }
    if (info.exists() && !QDir(path).removeRecursively())
        throw StoragePathError(("Could not delete " + path).toStdString());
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
        openOrRecover(path);
        updateInitialServerLocation();
        dbLogger().info(QStringLiteral("LocalStorageService initialized in ") + QString::number(timer.elapsed())
                        + QStringLiteral("ms"));
    } catch (const std::exception& e) {
        // Whatever is on disk stays as it is; the holders work from memory until the next start.
        dbLogger().error(QStringLiteral("Error opening ObjectBox store"), describe(e));
        m_store.reset();
        reportUnavailable(path, describe(e));
    }
    return QtFuture::makeReadyFuture();
}

void LocalStorageService::openOrRecover(const QString& path)
{
    try {
        openCleanStore(path);
        return;
    } catch (const StoreError& e) {
        const QString message = describe(e);
        switch (e.fault()) {
        case StoreOpenFault::other:
            throw;
        case StoreOpenFault::incompatible:
            // Not ours, or written with a schema this program cannot read: nothing to keep.
            dbLogger().error(QStringLiteral("Error opening ObjectBox store"), message, currentStackTrace());
            dbLogger().warning(QStringLiteral("ObjectBox schema mismatch detected – wiping old DB…"), message);
            removeStoreDirectory(path);
            break;
        case StoreOpenFault::damaged: {
            dbLogger().error(QStringLiteral("Error opening ObjectBox store"), message, currentStackTrace());
            const QString kept = moveAside(path);
            dbLogger().warning(QStringLiteral("Damaged ObjectBox store moved to ") + kept, message);
            m_openProblem = i18n(QStringLiteral("storage_moved_aside_message")) + QStringLiteral("\n") + kept
                            + QStringLiteral("\n\n") + message;
            break;
        }
        }
    }
    // Once per start: a second failure is not retried.
    openCleanStore(path);
}

void LocalStorageService::reportUnavailable(const QString& path, const QString& error)
{
    m_openProblem = i18n(QStringLiteral("storage_unavailable_message")) + QStringLiteral("\n") + path
                    + QStringLiteral("\n\n") + error;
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
    // Only one row is ever written; should there be more, the newest holds the latest choices.
    if (rows.empty())
        return std::nullopt;
    return rows.back();
}

void LocalStorageService::updateAppSetting(AppSetting& setting)
{
    store();
    Box<AppSetting> settings(m_store);
    m_store->write([&](Store::Transaction& txn) {
        // A damaged row would otherwise stay beside the one written now for good.
        std::vector<int64_t> unreadable;
        settings.getAllReadable(txn, unreadable);
        for (int64_t id : unreadable)
            if (id != setting.id)
                settings.remove(txn, id);
        settings.put(txn, setting);
    });
}

QList<AppData> LocalStorageService::getAllApps()
{
    store();
    // Lists of apps are read whole and drawn a few rows at a time: the icons, most of each
    // row's bytes, are read when a row is shown.
    return Box<AppData>(m_store).getAllWith<QList<AppData>>(&EntityBinding<AppData>::readWithoutIcon);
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
QFuture<void> LocalStorageService::replaceAllInBackground(QThreadPool& queue, const QList<T>& records)
{
    const uint64_t storeId = store().id();
    // Each entity's saves run one after another on its own queue, whatever became of the one
    // before, so the rows stored in the end are those of the last save. A save is one
    // transaction: the old rows or the new ones, never neither.
    return runStep(&queue, [storeId, rows = std::vector<T>(records.begin(), records.end())]() mutable {
        Box<T>(Store::attach(storeId)).replaceAll(rows);
    });
}

QFuture<void> LocalStorageService::saveApps(const QList<AppData>& apps)
{
    const uint64_t storeId = store().id();
    // As replaceAllInBackground, but the icons that the caller never loaded are carried over
    // from the rows being replaced, in the same transaction.
    return runStep(&m_appsQueue, [storeId, rows = std::vector<AppData>(apps.begin(), apps.end())]() mutable {
        std::shared_ptr<Store> store = Store::attach(storeId);
        Box<AppData> box(store);
        store->write([&](Store::Transaction& txn) {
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
    return Box<Website>(m_store).getAll<QList<Website>>();
}

QFuture<void> LocalStorageService::saveWebsites(const QList<Website>& websites)
{
    return replaceAllInBackground(m_websitesQueue, websites);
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
    return Box<PrivateServerEntity>(m_store).getAll<QList<PrivateServerEntity>>();
}

QFuture<void> LocalStorageService::savePrivateServer(const PrivateServerEntity& server)
{
    const uint64_t storeId = store().id();
    // Returns at once; the future tells a caller who wants to know whether the row was written.
    return runStep(&m_workers,
                   [storeId, server = server]() mutable { Box<PrivateServerEntity>(Store::attach(storeId)).put(server); });
}

QFuture<void> LocalStorageService::deletePrivateServer(const QString& name)
{
    const uint64_t storeId = store().id();
    const std::optional<PrivateServerEntity> found =
        Box<PrivateServerEntity>(m_store).findFirst(PrivateServerEntity_::serverName.equals(name));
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
