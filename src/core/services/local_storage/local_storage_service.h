#pragma once

#include "core/models/entity/app_data.h"
#include "core/models/entity/app_setting.h"
#include "core/models/entity/private_server_entity.h"
#include "core/models/entity/server_location_entity.h"
#include "core/models/entity/user_entities.h"
#include "core/models/entity/website.h"
#include "halvix/protos/user.pb.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Store;

// Raised by deletePrivateServer when no server has the given name.
class PrivateServerNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The only component that talks to the database. Lives in the service registry; start-up
// awaits `init`, which opens (or wipes and recreates) the store and seeds the selected location.
// Call everything on the UI thread. Synchronous operations throw StoreError on store failures;
// asynchronous ones report failures through the future they return.
class LocalStorageService : public QObject {
    Q_OBJECT
public:
    // Opens a store on a directory; replaceable so that tests can make the open fail.
    using StoreOpener = std::function<std::shared_ptr<Store>(const QString& directory)>;

    explicit LocalStorageService(StoreOpener opener = {}, QObject* parent = nullptr);
    ~LocalStorageService() override;

    // Opens the store under the application directory; wipes and retries once when the store
    // cannot be opened. The returned future is finished, holding the failure of a second open.
    // Does nothing while the store is open.
    QFuture<void> init();
    // Closes the store; a second call does nothing.
    void close();

    std::optional<AppSetting> getAppSetting();
    // Puts the record; a new record (id 0) gets its row id set.
    void updateAppSetting(AppSetting& setting);

    QList<AppData> getAllApps();
    QList<AppData> getEnabledApps();
    // Replaces every stored app by `apps`. Saves run one after another, each as a removal
    // followed by a put on background workers.
    QFuture<void> saveApps(const QList<AppData>& apps);

    QList<Website> getEnabledWebsites();
    QFuture<void> saveWebsites(const QList<Website>& websites);

    // The signed-in user; none when there is none or it cannot be read (logged).
    std::optional<UserResponse> getUser();
    // Replaces the stored user; failures are logged, never thrown.
    void saveUser(UserResponseEntity user);

    QList<PrivateServerEntity> getPrivateServer();
    // Puts the server on a background worker and returns at once; the future completes when
    // the row is written, or fails with the store's error.
    QFuture<void> savePrivateServer(const PrivateServerEntity& server);
    // Removes the first server named exactly `name`; fails when there is none.
    QFuture<void> deletePrivateServer(const QString& name);

    // The selected location, or a new (unsaved) initial location when none is stored.
    ServerLocationEntity getSavedServerLocations();
    void saveServerLocation(ServerLocationEntity location);
    // Stores the initial location when no location is stored.
    void updateInitialServerLocation();

    // The store directory ("objectbox-db" under the application directory).
    static QString storeDirectory();

private:
    void openCleanStore(const QString& path);
    Store& store() const;
    template <class T>
    QFuture<void> replaceAllInBackground(QThreadPool& queue, const QList<T>& records);

    StoreOpener m_opener;
    std::shared_ptr<Store> m_store;
    QThreadPool m_workers;
    QThreadPool m_appsQueue;     // one worker: saves of apps run in order
    QThreadPool m_websitesQueue; // one worker: saves of websites run in order
};
