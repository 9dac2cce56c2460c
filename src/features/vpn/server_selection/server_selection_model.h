#pragma once

#include "core/models/available_servers.h"
#include "core/models/entity/private_server_entity.h"
#include "features/vpn/location_services.h"
#include "features/vpn/server_selection/country_rows_model.h"
#include "features/vpn/vpn_status_notifier.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>
#include <optional>

class AvailableServersNotifier;
class ServerLocationNotifier;
class VpnNotifier;

// What the server selection screen shows and does: the Smart Location tile, the catalogue
// rows, the private servers, and the three kinds of pick. One lives as long as the screen:
// a catalogue pick made while the tunnel is not connected waits for "connected" only while
// the screen is open.
class ServerSelectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString catalogueState READ catalogueState NOTIFY catalogueChanged)
    Q_PROPERTY(QString catalogueError READ catalogueError NOTIFY catalogueChanged)
    // One row per country, ordered by name (CountryRowsModel).
    Q_PROPERTY(CountryRowsModel* countries READ countries CONSTANT)
    // The selected location's server name: the catalogue row with this tag is drawn selected.
    Q_PROPERTY(QString selectedServerName READ selectedServerName NOTIFY selectionChanged)
    // The Smart Location tile: a label that may be a translation key, a flag code ("" for the
    // location icon) and a subtitle.
    Q_PROPERTY(QString smartLabel READ smartLabel NOTIFY selectionChanged)
    Q_PROPERTY(QString smartCountryCode READ smartCountryCode NOTIFY selectionChanged)
    Q_PROPERTY(QString smartSubtitle READ smartSubtitle NOTIFY selectionChanged)
    // The stored private servers: {serverName, countryCode, subtitle, protocol}.
    Q_PROPERTY(bool hasPrivateServers READ hasPrivateServers NOTIFY privateServersChanged)
    Q_PROPERTY(QVariantList ownServers READ ownServers NOTIFY privateServersChanged)
    Q_PROPERTY(QVariantList joinedServers READ joinedServers NOTIFY privateServersChanged)

public:
    explicit ServerSelectionModel(QObject* parent = nullptr);
    // For tests: the given services; the holders come from the state container.
    ServerSelectionModel(std::shared_ptr<LocationServices> services, QObject* parent = nullptr);
    ~ServerSelectionModel() override;

    QString catalogueState() const;
    QString catalogueError() const;
    CountryRowsModel* countries() const { return m_countries; }
    QString selectedServerName() const;
    QString smartLabel() const;
    QString smartCountryCode() const;
    QString smartSubtitle() const;
    bool hasPrivateServers() const { return !m_privateServers.isEmpty(); }
    QVariantList ownServers() const { return serverRows(false); }
    QVariantList joinedServers() const { return serverRows(true); }
    // Whether a catalogue pick waits for the tunnel to connect.
    bool hasPendingPick() const { return m_pending.has_value(); }

    // Reads the stored private servers again (when the screen shows again).
    Q_INVOKABLE void reloadPrivateServers();

    // Starts the tunnel on the automatic location and stores Smart Location.
    Q_INVOKABLE void pickSmartLocation();
    // Connects to the catalogue location with this tag. The pick is stored once the tunnel
    // is connected; while it is not, it waits for "connected" and is stored once.
    Q_INVOKABLE void pickLocation(const QString& tag);
    // Stores the private server as the selection, then connects to it under the busy
    // overlay. Tapping one's own server that is already selected only says so.
    Q_INVOKABLE void pickPrivateServer(const QString& serverName, bool joined);
    // Of picks that overlap, only the latest is stored or returns to the home screen; an
    // earlier one's late answer (success or failure) changes nothing but the overlay.

signals:
    void catalogueChanged();
    void selectionChanged();
    void privateServersChanged();
    // A message shown in a snack bar (also sent to the window's snack bar host).
    void snackBar(const QString& text);
    // The busy overlay is shown while a private server is connected to.
    void loadingChanged(bool shown);
    // The pick is done: return to the home screen.
    void popToRoot();

private:
    void showSnackBar(const QString& text);
    struct PendingPick {
        Location_ location;
        quint64 sequence = 0;
    };

    void rebuildCatalogue();
    // Starts a pick: earlier picks lose their claim to the selection.
    quint64 newPick();
    bool isLatest(quint64 sequence) const;
    void storeLocation(const Location_& location);
    void onStatusValue(const VPNStatusNotifier::Value& previous, const VPNStatusNotifier::Value& next);
    QVariantList serverRows(bool joined) const;
    const PrivateServerEntity* privateServer(const QString& serverName, bool joined) const;

    std::shared_ptr<LocationServices> m_services;
    VpnNotifier* m_vpn;
    ServerLocationNotifier* m_selection;
    AvailableServersNotifier* m_catalogue;

    CountryRowsModel* m_countries;
    QList<PrivateServerEntity> m_privateServers;
    std::optional<PendingPick> m_pending;
    quint64 m_pickSequence = 0;
};
