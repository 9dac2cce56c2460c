/*
 * Feeds the server selection screen from three shared holders (tunnel, selection, catalogue) and
 * carries out its picks. Each pick that goes ahead takes a number from newPick(), and the core's
 * answer is compared with the latest number before it may store a selection or leave the screen. A
 * catalogue pick the core accepts before the tunnel is up is parked in m_pending until
 * onStatusValue() sees "connected". Changes flow back through the holders' signals, which refresh
 * the rows, the selection and the private servers.
 */
#include "features/vpn/server_selection/server_selection_model.h"

#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "core/models/location_grouping.h"
#include "core/extensions/string_extensions.h"
#include "core/utils/location_parsing.h"
#include "features/vpn/vpn_notifier.h"

#include <QPointer>
#include <vector>
#include <utility>

namespace {
// A refused connection always says so: a failure with no message for the user gets the general
// text, and the core's detail goes to the log.
QString connectFailureText(const Failure& failure)
{
    // A message of nothing but spaces counts as missing.
    if (!failure.localizedErrorMessage.trimmed().isEmpty())
        return failure.localizedErrorMessage;
    appLogger().error(QStringLiteral("Could not connect: ") + failure.error);
    return i18n(QStringLiteral("could_not_connect"));
}

const QString kSmartLocationName = QStringLiteral("Smart Location");

} // namespace

ServerSelectionModel::ServerSelectionModel(QObject* parent)
    : ServerSelectionModel(LocationServices::fromRegistry(), parent)
{
}

ServerSelectionModel::ServerSelectionModel(std::shared_ptr<LocationServices> services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_vpn(StateContainer::instance().read<VpnNotifier>()),
      m_selection(StateContainer::instance().read<ServerLocationNotifier>()),
      m_catalogue(StateContainer::instance().read<AvailableServersNotifier>()),
      m_countries(new CountryRowsModel(this))
{
    // The signals report later changes only, so the constructor also loads the catalogue and the
    // private servers once by hand below.
    connect(m_catalogue, &AvailableServersNotifier::changed, this, &ServerSelectionModel::rebuildCatalogue);
    connect(m_selection, &ServerLocationNotifier::locationChanged, this, [this] {
        emit selectionChanged();
        reloadPrivateServers();
    });
    connect(StateContainer::instance().read<VPNStatusNotifier>(), &VPNStatusNotifier::valueChanged, this,
            &ServerSelectionModel::onStatusValue);
    rebuildCatalogue();
    reloadPrivateServers();
}

ServerSelectionModel::~ServerSelectionModel() = default;

QString ServerSelectionModel::catalogueState() const
{
    // The order decides: loading hides an old error, and an error hides rows that are still held.
    // Only when neither applies does the row count choose between "empty" and "data".
    if (m_catalogue->isLoading())
        return QStringLiteral("loading");
    if (m_catalogue->hasError())
        return QStringLiteral("error");
    return m_countries->rowCount() == 0 ? QStringLiteral("empty") : QStringLiteral("data");
}

QString ServerSelectionModel::catalogueError() const { return m_catalogue->errorText(); }

QString ServerSelectionModel::selectedServerName() const { return m_selection->location().serverName; }

QString ServerSelectionModel::smartLabel() const
{
    const auto automatic = m_selection->location().autoLocation();
    // The stored name may be the translated fastest-server text that pickSmartLocation() saves as
    // a placeholder, so it is looked up against that key.
    return automatic ? Localization::keyOfStoredText(QStringLiteral("fastest_server"), automatic->displayName)
                     : QStringLiteral("smart_location");
}

QString ServerSelectionModel::smartCountryCode() const
{
    const auto automatic = m_selection->location().autoLocation();
    return automatic ? automatic->countryCode : QString();
}

QString ServerSelectionModel::smartSubtitle() const
{
    const auto automatic = m_selection->location().autoLocation();
    return automatic ? CapExtension::capitalize(automatic->protocol()) : QString();
}

void ServerSelectionModel::rebuildCatalogue()
{
    // The catalogue comes arranged already: the rows are reset in one step and read lazily.
    m_countries->reset(m_catalogue->arrangement());
    // Sent after the reset because catalogueState() reads the row count.
    emit catalogueChanged();
}

void ServerSelectionModel::showSnackBar(const QString& text)
{
    // A failure without a message for the user leaves nothing to show.
    if (text.trimmed().isEmpty())
        return;
    SnackBarExtensions::showSnackBar(text);
    // The signal carries a bounded copy, while the snack bar call above gets the full text.
    emit snackBar(DisplayText::bounded(text));
}

void ServerSelectionModel::reloadPrivateServers()
{
    // Replaces the whole list, so a pointer obtained from privateServer() must not be used after
    // this.
    m_privateServers = m_services->privateServers();
    emit privateServersChanged();
}

QVariantList ServerSelectionModel::serverRows(bool joined) const
{
    QVariantList rows;
    for (const PrivateServerEntity& server : m_privateServers) {
        if (server.isJoined != joined)
            continue;
        // One's own servers have their stored location text parsed into a place name; joined
        // servers show theirs as stored.
        const QString place = joined ? server.serverLocationName : LocationParsing::locationName(server.serverLocationName);
        rows.append(QVariantMap{{QStringLiteral("serverName"), server.serverName},
                                {QStringLiteral("countryCode"), server.serverCountryCode},
                                {QStringLiteral("subtitle"), place + QStringLiteral(" - ") + server.externalIp},
                                {QStringLiteral("protocol"), CapExtension::capitalize(server.protocol)}});
    }
    return rows;
}

// Finds the first server that matches both name and ownership, or null. The pointer leads into
// m_privateServers and lasts only until the next reload.
const PrivateServerEntity* ServerSelectionModel::privateServer(const QString& serverName, bool joined) const
{
    for (const PrivateServerEntity& server : m_privateServers) {
        if (server.serverName == serverName && server.isJoined == joined)
            return &server;
    }
    return nullptr;
}

quint64 ServerSelectionModel::newPick()
{
    // Only the latest pick may become the selection: an earlier one still waiting for the
    // core or for the tunnel is dropped now, whatever it answers later.
    m_pending.reset();
    // If pick A gets 1 and pick B then gets 2, A's late answer compares 1 with 2 and is dropped.
    return ++m_pickSequence;
}

bool ServerSelectionModel::isLatest(quint64 sequence) const { return sequence == m_pickSequence; }

void ServerSelectionModel::pickSmartLocation()
{
    const quint64 sequence = newPick();
    // With this object as context, the continuation does not run once the screen is gone, so
    // capturing it is sound here.
    m_vpn->startVPN(true).then(this, [this, sequence](const Result<QString>& result) {
        if (!isLatest(sequence))
            return;
        if (!result) {
            showSnackBar(connectFailureText(result.error()));
            return;
        }
        // A copy of the automatic location known so far, or the fastest-server placeholder.
        AutoLocationEntity automatic;
        if (const auto previous = m_selection->location().autoLocation())
            automatic = *previous;
        else
            automatic.displayName = i18n(QStringLiteral("fastest_server"));
        ServerLocationEntity::Options options;
        options.autoLocationParam = automatic;
        // Reached only after the tunnel call succeeded; a refused start returns above and leaves
        // the previous selection stored.
        m_selection->updateServerLocation(
            ServerLocationEntity(kSmartLocationName, enumName(ServerLocationType::autoLocation), options));
        emit popToRoot();
    });
}

void ServerSelectionModel::pickLocation(const QString& tag)
{
    // The pick stores the location as listed, numbered city included.
    const std::shared_ptr<const CatalogueArrangement> arranged = m_catalogue->arrangement();
    const Location_* listed = arranged ? arranged->location(tag) : nullptr;
    // A tag that is no longer listed returns before newPick(), so an earlier pick that is still
    // waiting keeps its claim.
    if (!listed)
        return;
    // Copied because the pointer leads into the arrangement, which a new catalogue may replace
    // before the core answers.
    const Location_ location = *listed;
    const quint64 sequence = newPick();
    m_vpn->connectToServer(ServerLocationType::halvixLocation, location.tag)
        .then(this, [this, location, sequence](const Result<QString>& result) {
            if (!isLatest(sequence))
                return;
            if (!result) {
                showSnackBar(connectFailureText(result.error()));
                return;
            }
            // The tunnel may have reported "connected" before this continuation runs, when
            // onStatusValue() had no pending pick to store. Checking the state here keeps such a
            // pick from waiting for a signal that has already passed.
            if (m_vpn->isConnected()) {
                storeLocation(location);
                return;
            }
            // The core accepted the request but the tunnel is not up yet; onStatusValue() finishes
            // the pick.
            m_pending = PendingPick{location, sequence};
        });
}

void ServerSelectionModel::onStatusValue(const VPNStatusNotifier::Value&, const VPNStatusNotifier::Value& next)
{
    // A status without a value, or one other than connected, leaves the pick waiting.
    if (!m_pending || !next.hasValue() || next.value().status != VPNStatus::connected)
        return;
    // Emptied before storing, so a second "connected" does not store the pick or close the screen
    // again.
    const PendingPick pick = *std::exchange(m_pending, std::nullopt);
    if (isLatest(pick.sequence))
        storeLocation(pick.location);
}

void ServerSelectionModel::storeLocation(const Location_& location)
{
    m_selection->updateServerLocation(m_services->savedLocation().halvixLocation(location));
    emit popToRoot();
}

void ServerSelectionModel::pickPrivateServer(const QString& serverName, bool joined)
{
    const PrivateServerEntity* found = privateServer(serverName, joined);
    if (!found)
        return;
    // Copied because updating the selection below can emit locationChanged, whose handler reloads
    // m_privateServers and would leave the pointer dangling.
    const PrivateServerEntity server = *found;
    // Applies to one's own servers only; picking a joined server that is already selected connects
    // again. The early return takes no pick number and shows no overlay.
    if (!joined && selectedServerName() == server.serverName) {
        appLogger().debug(QStringLiteral("Already selected this server"));
        showSnackBar(i18n(QStringLiteral("server_already_selected")));
        return;
    }
    const quint64 sequence = newPick();
    DialogExtensions::showLoadingDialog();
    emit loadingChanged(true);

    // Stored before the core is asked, unlike the other two picks, which store only after a
    // successful answer.
    m_selection->updateServerLocation(privateServerLocation(server));

    // The overlay covers the whole window, so it must go when the core answers even if the
    // screen has been closed meanwhile: the continuation runs in the tunnel holder, which
    // lives for the whole run, and reaches the screen only while it exists.
    QPointer<ServerSelectionModel> self(this);
    m_vpn->connectToServer(ServerLocationType::privateServer, server.serverName.trimmed())
        .then(m_vpn, [self, sequence](const Result<QString>& result) {
            // Comes before both checks below, so a closed screen or a newer pick cannot leave the
            // overlay up.
            DialogExtensions::hideLoadingDialog();
            if (!self)
                return;
            emit self->loadingChanged(false);
            // The loading signal above is sent for outdated picks too; messages and the return
            // home are for the latest one.
            if (!self->isLatest(sequence))
                return;
            if (!result) {
                self->showSnackBar(connectFailureText(result.error()));
                return;
            }
            self->showSnackBar(i18n(QStringLiteral("connected_to_private_server")));
            emit self->popToRoot();
        });
}
