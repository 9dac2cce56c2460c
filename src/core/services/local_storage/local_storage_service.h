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
#include <utility>

class Store;
struct DataFileCheck;
enum class StoreOpenFault;

// Raised by deletePrivateServer when no server has the given name.
class PrivateServerNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Wraps the object store so that no other code opens or reads it. Lives in the registry; start-up
// awaits `init`, which opens the store (setting aside, never deleting, files it cannot use) and
// seeds the selected location.
// Call everything on the UI thread. Synchronous operations throw StoreError on store failures;
// asynchronous ones report failures through the future they return.
class LocalStorageService : public QObject {
    Q_OBJECT
public:
    // Opens a store on a directory; replaceable so that tests can make the open fail.
    using StoreOpener = std::function<std::shared_ptr<Store>(const QString& directory)>;

    explicit LocalStorageService(StoreOpener opener = {}, QObject* parent = nullptr);
    ~LocalStorageService() override;

    // Opens the store under the application directory. Files that cannot be read (not a store
    // of ours, an incompatible schema, damage) are never deleted: they are moved aside and a new
    // store is opened, recovered from an intact meta page where one is left. When the last
    // start died while reading the store, the store is moved aside and the rows that child
    // processes can read are put into a new one. On any other failure (no room, no rights,
    // another process using it) the files are kept and the program runs without a store until
    // the next start. The returned future is finished and never holds a failure: what went
    // wrong is left in openProblem(). Does nothing while the store is open.
    QFuture<void> init();
    // The start has read what it reads at start-up without dying: the next start need not
    // take the store for damaged. Called by start-up; close() calls it too.
    void markStoreRead();
    // The program run as the salvage child (default: this program).
    void setSalvageProgram(const QString& program) { m_salvageProgram = program; }
    // What the user should be told about the last init: empty when the store opened as
    // expected; otherwise a text naming the folder and the error.
    QString openProblem() const { return m_openProblem; }
    // The same text, once: later calls give the empty text.
    QString takeOpenProblem() { return std::exchange(m_openProblem, QString()); }
    bool isOpen() const { return m_store != nullptr; }
    // Closes the store; a second call does nothing.
    void close();

    // The settings record: the first (lowest id) settings row that reads back, none when there
    // is none. A damaged row is skipped and logged; when no readable row is left the user is
    // told (openProblem) that the settings were reset.
    std::optional<AppSetting> getAppSetting();
    // Puts the record; a new record (id 0) gets its row id set. Settings rows that no longer
    // read back are set aside (kept, out of the table) in the same transaction.
    void updateAppSetting(AppSetting& setting);

    // The stored apps without their icon bytes (iconInStore marks those that have one). Lists
    // hold every row that reads back; damaged rows are logged, and set aside by the next save.
    // Asynchronous operations called while the store is not open fail through their future.
    QList<AppData> getAllApps();
    QList<AppData> getEnabledApps();
    // The icon stored with the app of row `appId`; none when the row has none or is gone.
    std::optional<QByteArray> getAppIcon(int64_t appId);
    // Replaces every stored app by `apps`. An app read without its icon (iconInStore, no
    // iconBytes) keeps the icon of its stored row. Saves run one after another, each as one
    // transaction on a background worker.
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
    void openOrRecover(const QString& path);
    bool recoverFromIntactMeta(const QString& kept, const QString& path, const DataFileCheck& check);
    void salvageAfterFailedStart(const QString& path);
    void reportUnavailable(const QString& path, const QString& error, StoreOpenFault fault);
    Store& store() const;
    template <class T>
    QFuture<void> replaceAllInBackground(QThreadPool& queue, const QList<T>& records, const char* what);

    StoreOpener m_opener;
    QString m_openProblem;
    QString m_marker;         // set while this start has not yet read the store through
    QString m_salvageProgram;
    bool m_settingsLossTold = false;
    std::shared_ptr<Store> m_store;
    QThreadPool m_workers;
    QThreadPool m_appsQueue;     // one worker: saves of apps run in order
    QThreadPool m_websitesQueue; // one worker: saves of websites run in order
};
