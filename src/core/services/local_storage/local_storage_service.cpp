#include "core/services/local_storage/local_storage_service.h"

#include "core/common/stack_trace.h"
#include "core/models/mapper/user_mapper.h"
#include "core/services/db/box.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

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

bool isRecoverableOpenError(const QString& message)
{
    return message.contains(QLatin1String("failed to create store"))
           || message.contains(QLatin1String("DB's last property ID"));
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
    try {
        QElapsedTimer timer;
        timer.start();
        dbLogger().debug(QStringLiteral("Initializing LocalStorageService"));
        const QString path = storeDirectory();
        dbLogger().debug(QStringLiteral("Using ObjectBox DB path: ") + path);
        dbLogger().debug(QStringLiteral("Checking if DB directory exists..."));
        try {
            openCleanStore(path);
        } catch (const StoreError& e) {
            const QString message = QString::fromUtf8(e.what());
            if (!isRecoverableOpenError(message)) {
                dbLogger().error(QStringLiteral("Error opening ObjectBox store"), message);
                throw;
            }
            dbLogger().error(QStringLiteral("Error opening ObjectBox store"), message, currentStackTrace());
            dbLogger().warning(QStringLiteral("ObjectBox schema mismatch detected – wiping old DB…"), message);
            removeStoreDirectory(path);
            openCleanStore(path);
        }
        updateInitialServerLocation();
        dbLogger().info(QStringLiteral("LocalStorageService initialized in ") + QString::number(timer.elapsed())
                        + QStringLiteral("ms"));
        return QtFuture::makeReadyFuture();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<void>(std::current_exception());
    }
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
    std::vector<AppSetting> rows = Box<AppSetting>(m_store).getAll();
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

void LocalStorageService::updateAppSetting(AppSetting& setting)
{
    store();
    Box<AppSetting>(m_store).put(setting);
}

QList<AppData> LocalStorageService::getAllApps()
{
    store();
    return Box<AppData>(m_store).getAll<QList<AppData>>();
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
    // before, so the rows stored in the end are those of the last save. Within a save the
    // removal is committed before the put begins.
    return runStep(&queue, [storeId, rows = std::vector<T>(records.begin(), records.end())]() mutable {
        Box<T> box(Store::attach(storeId));
        box.removeAll();
        box.putMany(rows);
    });
}

QFuture<void> LocalStorageService::saveApps(const QList<AppData>& apps)
{
    return replaceAllInBackground(m_appsQueue, apps);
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
        std::vector<UserResponseEntity> users = Box<UserResponseEntity>(m_store).getAll();
        if (users.empty())
            return std::nullopt;
        return LoginUserData::toUserResponse(users.front());
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error getting user from local storage"), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

void LocalStorageService::saveUser(UserResponseEntity user)
{
    try {
        store();
        Box<UserResponseEntity> users(m_store);
        users.removeAll();
        users.put(user);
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
    Box<ServerLocationEntity> locations(m_store);
    locations.removeAll();
    locations.put(location);
}

void LocalStorageService::updateInitialServerLocation()
{
    store();
    Box<ServerLocationEntity> locations(m_store);
    if (locations.getAll().empty()) {
        ServerLocationEntity initial = initialServerLocation();
        locations.put(initial);
    }
}
