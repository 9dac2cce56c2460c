/*
 * Drives the model behind the server selection screen against a fake tunnel and a fake store.
 * Fixture registers the selection and catalogue notifiers in StateContainer, answers the first
 * catalogue fetch and only then builds the model. A pick of a location or private server reaches
 * the tunnel as a recorded connect call, which the test answers by index. The outcome shows in the
 * selection, in services->saves and in the popToRoot and snackBar signals. Tests vary the
 * connection status, the order of the answers and whether the model still exists when they arrive.
 */
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "features/vpn/server_selection/server_selection_model.h"
#include "support/test_support.h"
#include "unit/locations/location_fakes.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The two Berlin entries share country and city and are told apart by tag, which is what makes the
// list number them. The tag's part before the first dash becomes the protocol label: "wg-par-1" is
// shown as "Wg".
const Location_ kBerlin1 = makeLocation("Germany", "DE", "Berlin", "wg-ber-1");
const Location_ kBerlin2 = makeLocation("Germany", "DE", "Berlin", "vless-ber-2");
const Location_ kFrankfurt = makeLocation("Germany", "DE", "Frankfurt", "wg-fra-1");
const Location_ kParis = makeLocation("France", "FR", "Paris", "wg-par-1");

PrivateServerEntity privateServer(const QString& name, bool joined)
{
    PrivateServerEntity s;
    s.serverName = name;
    s.externalIp = QStringLiteral("203.0.113.7");
    // Country code and city word of this text give the short name "DE-Frankfurt", used for own
    // servers. The text itself is kept as the stored city and is what a joined server's row shows.
    s.serverLocationName = QStringLiteral("fra1 - frankfurt [DE]");
    s.serverCountryCode = QStringLiteral("DE");
    s.protocol = QStringLiteral("vless");
    s.isJoined = joined;
    return s;
}

// The holders of one test: a tunnel that records calls, the selection and the catalogue on
// one fake store, and the screen's model.
struct Fixture {
    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the tunnel fake and the model, and outlives both.
    TestEnvironment env;
    std::shared_ptr<FakeLocationServices> services = std::make_shared<FakeLocationServices>();
    std::shared_ptr<FakeTunnelServices::Log> tunnel = installFakeTunnel();
    std::unique_ptr<ServerSelectionModel> model;

    // The default order mixes the countries and keeps the two Berlins apart, so that grouping,
    // sorting and numbering all have work to do.
    explicit Fixture(std::vector<Location_> catalogue = {kBerlin1, kParis, kFrankfurt, kBerlin2})
    {
        StateContainer::instance().overrideWith(new ServerLocationNotifier(services));
        StateContainer::instance().overrideWith(new AvailableServersNotifier(services));
        // Entry 0 is the fetch the new notifier started itself. It is settled before the model
        // exists, so tests begin with a loaded catalogue and their first forced fetch is entry 1.
        services->catalogueCalls.at(0).answer(makeCatalogue(catalogue));
        settle();
        model = std::make_unique<ServerSelectionModel>(services);
    }
    // The model goes first, while the services, tunnel and environment still exist. If a test has
    // already closed it, reset() does nothing.
    ~Fixture() { model.reset(); }

    ServerLocationNotifier* selection() { return StateContainer::instance().read<ServerLocationNotifier>(); }
    // The index counts connect calls in the order the picks made them, so a test can answer a
    // later pick before an earlier one.
    void answerConnect(size_t i, Result<QString> r = QStringLiteral("ok"))
    {
        tunnel->connects.at(i).answer(r);
        settle();
    }
};

QVariant role(const CountryRowsModel* rows, int row, CountryRowsModel::Role role)
{
    return rows->data(rows->index(row), role);
}

// What the screen lists: a single location's title, or a country with its cities.
QStringList rowsOf(const CountryRowsModel* rows)
{
    QStringList listed;
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (role(rows, row, CountryRowsModel::SingleRole).toBool()) {
            listed << role(rows, row, CountryRowsModel::TitleRole).toString();
            continue;
        }
        QStringList cities;
        for (const QVariant& city : rows->cities(row))
            cities << city.toMap().value("city").toString();
        // The bar separates the cities because numbered names such as "Berlin - 1" already contain
        // a dash.
        listed << role(rows, row, CountryRowsModel::CountryRole).toString() + ": " + cities.join('|');
    }
    return listed;
}

} // namespace

class TestServerSelection : public QObject {
    Q_OBJECT

private slots:
    // The catalogue arrives as Berlin, Paris, Frankfurt, Berlin. France moves ahead of Germany,
    // but the cities keep their catalogue order, so Frankfurt stays between the two Berlins, which
    // are numbered as they appear.
    void catalogueRowsAreGroupedAndSorted()
    {
        Fixture f;
        QCOMPARE(f.model->catalogueState(), QStringLiteral("data"));
        QCOMPARE(rowsOf(f.model->countries()),
                 (QStringList{"France - Paris", "Germany: Berlin - 1|Frankfurt|Berlin - 2"}));
        QCOMPARE(role(f.model->countries(), 0, CountryRowsModel::TagRole).toString(), kParis.tag);
        QCOMPARE(role(f.model->countries(), 0, CountryRowsModel::SubtitleRole).toString(), QStringLiteral("Wg"));
        QCOMPARE(role(f.model->countries(), 1, CountryRowsModel::CountryCodeRole).toString(), QStringLiteral("DE"));
        // Ties the row listed as "Berlin - 2" to the second Berlin's tag, since the tag is what a
        // pick passes on.
        QCOMPARE(f.model->countries()->cities(1).at(2).toMap().value("tag").toString(), kBerlin2.tag);

        // A new catalogue resets the rows in one step.
        QSignalSpy reset(f.model->countries(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(f.model->countries(), &QAbstractItemModel::rowsInserted);
        StateContainer::instance().read<AvailableServersNotifier>()->forceFetchAvailableServers();
        f.services->catalogueCalls.at(1).answer(makeCatalogue({kFrankfurt}));
        settle();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(inserted.size(), 0);
        // With one location left, Germany changes from a country with cities to a single row that
        // has a title of its own.
        QCOMPARE(rowsOf(f.model->countries()), QStringList{"Germany - Frankfurt"});
    }

    void catalogueStates()
    {
        Fixture empty(std::vector<Location_>{});
        QCOMPARE(empty.model->catalogueState(), QStringLiteral("empty"));

        // Fixture answers the first fetch at once and so cannot show the loading state. The same
        // holders are set up by hand here, and the call stays open until that state has been
        // checked.
        TestEnvironment env;
        auto services = std::make_shared<FakeLocationServices>();
        installFakeTunnel();
        StateContainer::instance().overrideWith(new ServerLocationNotifier(services));
        StateContainer::instance().overrideWith(new AvailableServersNotifier(services));
        ServerSelectionModel model(services);
        QCOMPARE(model.catalogueState(), QStringLiteral("loading"));
        services->catalogueCalls.at(0).answer(std::unexpected(Failure{"x", "y"}));
        settle();
        QCOMPARE(model.catalogueState(), QStringLiteral("error"));
        QCOMPARE(model.catalogueError(), QStringLiteral("Exception: Failed to available servers"));
    }

    void cataloguePickWhileConnectedStoresAtOnce()
    {
        Fixture f;
        reportStatus(VPNStatus::connected);
        // Gives the selection a known automatic location, so the checks below can show that a
        // catalogue pick replaces the server fields but carries this one along.
        f.selection()->updateServerLocation(autoServerLocation(makeAutoServer("Spain", "ES", "Madrid", "wg-mad-1")));
        QSignalSpy pop(f.model.get(), &ServerSelectionModel::popToRoot);

        f.model->pickLocation(kFrankfurt.tag);
        QCOMPARE(f.tunnel->calls.last(), QStringLiteral("connect halvixLocation wg-fra-1"));
        // The connect call is still open, so the old selection has to stand: a catalogue pick is
        // stored only after its connection succeeds.
        QCOMPARE(f.selection()->location().serverType, QStringLiteral("auto"));
        f.answerConnect(0);

        const ServerLocationEntity& now = f.selection()->location();
        QCOMPARE(now.serverName, kFrankfurt.tag);
        QCOMPARE(now.serverType, QStringLiteral("halvixLocation"));
        QCOMPARE(now.displayName, QStringLiteral("Germany - Frankfurt"));
        QCOMPARE(now.autoLocation()->displayName, QStringLiteral("Spain - Madrid")); // kept
        QCOMPARE(pop.count(), 1);
    }

    // While disconnected, a successful connect reply is not enough: the model holds the pick until
    // the connected status is reported. Frankfurt is call 0 and Paris call 1; they are answered 1,
    // then 0, and nothing is saved. "connecting" saves nothing either, and "connected" saves
    // Paris, once.
    void picksWhileDisconnectedWaitAndOnlyTheLatestIsStoredOnce()
    {
        Fixture f;
        QSignalSpy pop(f.model.get(), &ServerSelectionModel::popToRoot);
        f.model->pickLocation(kFrankfurt.tag);
        f.model->pickLocation(kParis.tag);
        // The later pick answers first; the earlier one must not replace it.
        f.answerConnect(1);
        f.answerConnect(0);
        QVERIFY(f.services->saves.empty());
        QVERIFY(f.model->hasPendingPick());

        reportStatus(VPNStatus::connecting);
        QVERIFY(f.services->saves.empty());
        reportStatus(VPNStatus::connected);
        QCOMPARE(f.services->saves.size(), size_t(1));
        QCOMPARE(f.selection()->location().serverName, kParis.tag);
        QCOMPARE(pop.count(), 1);

        // The first connection used up the waiting pick. If it were kept, each reconnect would
        // store Paris again, so the count has to stay at 1.
        reportStatus(VPNStatus::disconnected);
        reportStatus(VPNStatus::connected);
        QCOMPARE(f.services->saves.size(), size_t(1));
    }

    void overlappingPicksStoreOnlyTheLatest_data()
    {
        // A pick is a catalogue tag, or "private:" and a server name; the second pick's call
        // answers before the first one's.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("closeScreenFirst");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two locations") << kFrankfurt.tag << kParis.tag << false << kParis.tag;
        QTest::newRow("location, then private server") << kFrankfurt.tag << "private:box" << false << "box";
        QTest::newRow("private server, then location") << "private:box" << kParis.tag << false << kParis.tag;
        // A private server is stored before its connection is answered, so it has to survive the
        // closing of the screen, and Frankfurt's late reply may not replace it.
        QTest::newRow("private server, screen closed") << kFrankfurt.tag << "private:box" << true << "box";
    }

    void overlappingPicksStoreOnlyTheLatest()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, closeScreenFirst);
        QFETCH(QString, stored);
        Fixture f;
        reportStatus(VPNStatus::connected);
        f.services->servers = {privateServer("box", true)};
        f.model->reloadPrivateServers();
        // "private:" is eight characters long, so mid(8) leaves just the server name, "box".
        const auto pick = [&f](const QString& what) {
            if (what.startsWith(QLatin1String("private:")))
                f.model->pickPrivateServer(what.mid(8), true);
            else
                f.model->pickLocation(what);
        };
        pick(first);
        pick(second);
        // The open calls are kept in the tunnel's log, not in the model, so they can still be
        // answered after the model is gone.
        if (closeScreenFirst)
            f.model.reset();
        f.answerConnect(1);
        f.answerConnect(0);

        QCOMPARE(f.selection()->location().serverName, stored);
        // The overlay service is a shared instance that outlives the model, so it has to be hidden
        // again even if the screen closed while calls were open.
        QVERIFY(!BusyOverlayService::instance().isVisible());
    }

    // The stored name uses the city as the list shows it, number included: "Germany" and "Berlin -
    // 2" give "Germany - Berlin - 2", so the user can tell which Berlin is selected.
    void repeatedCityIsStoredAsListed()
    {
        Fixture f;
        reportStatus(VPNStatus::connected);
        f.model->pickLocation(kBerlin2.tag);
        f.answerConnect(0);
        QCOMPARE(f.selection()->location().displayName, QStringLiteral("Germany - Berlin - 2"));
    }

    void waitingPickEndsWithTheScreen()
    {
        Fixture f;
        f.model->pickLocation(kParis.tag);
        f.answerConnect(0);
        // The waiting pick belongs to the model. Once the model is gone, a later connection has
        // nothing to store, although the connect call itself succeeded.
        f.model.reset();
        reportStatus(VPNStatus::connected);
        QVERIFY(f.services->saves.empty());
    }

    void failedPickShowsTheMessageAndStoresNothing()
    {
        Fixture f;
        reportStatus(VPNStatus::connected);
        QSignalSpy snack(f.model.get(), &ServerSelectionModel::snackBar);
        f.model->pickLocation(kParis.tag);
        // The second field of Failure is the text the user gets, passed on unchanged; the first,
        // "e", is not shown.
        f.answerConnect(0, std::unexpected(Failure{"e", "Could not connect"}));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("Could not connect"));
        QVERIFY(f.services->saves.empty());
    }

    void smartLocationForcesTheAutomaticStartAndKeepsTheKnownLocation()
    {
        Fixture f;
        f.selection()->updateServerLocation(autoServerLocation(makeAutoServer("Spain", "ES", "Madrid", "wg-mad-1")));
        // The Paris selection is made from the current one, so Spain stays inside it as the known
        // automatic location. That is the value the Smart Location pick has to bring back.
        f.selection()->updateServerLocation(f.selection()->location().halvixLocation(kParis));
        QSignalSpy pop(f.model.get(), &ServerSelectionModel::popToRoot);

        f.model->pickSmartLocation();
        // No connect call needs an answer here, because the start gets its reply from the fake's
        // startAnswer. The pick is stored although no connected status was reported, so it does
        // not wait as a catalogue pick does.
        settle();
        QCOMPARE(f.tunnel->calls, QStringList{"startVPN"}); // not a connect to the saved Paris
        const ServerLocationEntity& now = f.selection()->location();
        QCOMPARE(now.serverName, QStringLiteral("Smart Location"));
        QCOMPARE(now.serverType, QStringLiteral("auto"));
        QCOMPARE(now.displayName + now.city + now.country + now.countryCode + now.protocol, QString());
        AutoLocationEntity expected{"Spain", "ES", "Spain - Madrid", QStringLiteral("wg-mad-1")};
        QCOMPARE(now.autoLocation(), std::optional(expected));
        QCOMPARE(pop.count(), 1);
    }

    void smartLocationFailureKeepsTheSelection()
    {
        Fixture f;
        // Has to be set before the pick, which is answered with it. The selection is then compared
        // with a copy taken beforehand.
        f.tunnel->startAnswer = std::unexpected(Failure{"e", "Tunnel refused"});
        QSignalSpy snack(f.model.get(), &ServerSelectionModel::snackBar);
        const ServerLocationEntity before = f.selection()->location();
        f.model->pickSmartLocation();
        settle();
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("Tunnel refused"));
        QCOMPARE(f.selection()->location(), before);
    }

    void privateServerIsStoredBeforeConnecting()
    {
        Fixture f;
        f.services->servers = {privateServer(" home-box ", false)};
        f.model->reloadPrivateServers();
        QSignalSpy snack(f.model.get(), &ServerSelectionModel::snackBar);
        QSignalSpy loading(f.model.get(), &ServerSelectionModel::loadingChanged);

        f.model->pickPrivateServer(" home-box ", false);
        // The tunnel gets the name without the outer spaces, while the selection below keeps them
        // and so still equals the name of the stored server. The call is unanswered at this point,
        // which proves that storing comes first.
        QCOMPARE(f.tunnel->calls.last(), QStringLiteral("connect privateServer home-box"));
        const ServerLocationEntity& now = f.selection()->location();
        QCOMPARE(now.serverName, QStringLiteral(" home-box "));
        QCOMPARE(now.serverType, QStringLiteral("privateServer"));
        QCOMPARE(now.displayName, QStringLiteral("DE-Frankfurt"));
        QCOMPARE(now.city, QStringLiteral("fra1 - frankfurt [DE]"));
        QCOMPARE(now.countryCode, QStringLiteral("DE"));
        QCOMPARE(now.protocol, QStringLiteral("vless"));
        // Unlike a catalogue pick, a private server does not carry the automatic location along,
        // though the initial selection had one.
        QVERIFY(!now.autoLocation().has_value());

        // A failed connection leaves the server stored as the selection.
        f.answerConnect(0, std::unexpected(Failure{"e", "Unreachable"}));
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("Unreachable"));
        QCOMPARE(f.selection()->location().serverName, QStringLiteral(" home-box "));
        // One signal for the start of loading and one for its end. The last one has to be false
        // after a failure too, or the screen would stay in its loading state.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
    }

    void privateServerSuccessSaysSoAndReturns()
    {
        Fixture f;
        f.services->servers = {privateServer("box", true)};
        f.model->reloadPrivateServers();
        QSignalSpy snack(f.model.get(), &ServerSelectionModel::snackBar);
        QSignalSpy pop(f.model.get(), &ServerSelectionModel::popToRoot);
        f.model->pickPrivateServer("box", true);
        // The reply alone brings the message and the return to the root; no connected status is
        // reported, which a catalogue pick would wait for.
        f.answerConnect(0);
        QCOMPARE(snack.at(0).at(0).toString(), i18n("connected_to_private_server"));
        QCOMPARE(pop.count(), 1);
    }

    void alreadySelectedServer_data()
    {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("connects");
        QTest::newRow("own server: only says so") << false << false;
        QTest::newRow("joined server: connects again") << true << true;
    }

    void alreadySelectedServer()
    {
        QFETCH(bool, joined);
        QFETCH(bool, connects);
        Fixture f;
        f.services->servers = {privateServer("box", joined)};
        // Puts the server into the selection directly, so the pick below meets a server that is
        // already selected and the tunnel has no earlier call to count.
        f.selection()->updateServerLocation(ServerLocationEntity("box", "privateServer"));
        QSignalSpy snack(f.model.get(), &ServerSelectionModel::snackBar);
        f.model->pickPrivateServer("box", joined);
        QCOMPARE(f.tunnel->calls.size(), qsizetype(connects ? 1 : 0));
        // For the joined server the connect call is left open, so no result message can have come
        // yet. A count of 0 therefore means that "already selected" was not said.
        QCOMPARE(snack.count(), connects ? 0 : 1);
        if (!connects)
            QCOMPARE(snack.at(0).at(0).toString(), i18n("server_already_selected"));
    }

    void privateServerRows()
    {
        Fixture f;
        QVERIFY(!f.model->hasPrivateServers());
        f.services->servers = {privateServer("mine", false), privateServer("theirs", true)};
        f.model->reloadPrivateServers();
        QVERIFY(f.model->hasPrivateServers());
        // The servers are split by isJoined, so each list has one entry. For the same data the
        // subtitles differ: an own server shows the short "DE-Frankfurt", a joined one the full
        // location text.
        const QVariantMap own = f.model->ownServers().at(0).toMap();
        QCOMPARE(own.value("subtitle").toString(), QStringLiteral("DE-Frankfurt - 203.0.113.7"));
        QCOMPARE(own.value("protocol").toString(), QStringLiteral("Vless"));
        const QVariantMap joined = f.model->joinedServers().at(0).toMap();
        QCOMPARE(joined.value("serverName").toString(), QStringLiteral("theirs"));
        QCOMPARE(joined.value("subtitle").toString(), QStringLiteral("fra1 - frankfurt [DE] - 203.0.113.7"));
    }

    void smartTileFollowsTheSelection()
    {
        Fixture f;
        QCOMPARE(f.model->smartLabel(), i18n("fastest_server"));
        QCOMPARE(f.model->smartCountryCode(), QString());
        f.selection()->updateServerLocation(autoServerLocation(makeAutoServer("Spain", "ES", "Madrid", "wireguard-mad-1")));
        QCOMPARE(f.model->smartLabel(), QStringLiteral("Spain - Madrid"));
        QCOMPARE(f.model->smartCountryCode(), QStringLiteral("ES"));
        // Taken from the automatic server's name: "wireguard-mad-1" is cut at the first dash and
        // capitalised.
        QCOMPARE(f.model->smartSubtitle(), QStringLiteral("Wireguard"));
        // This selection has no automatic location, so the tile cannot name a place and falls back
        // to its general label.
        f.selection()->updateServerLocation(ServerLocationEntity("box", "privateServer"));
        QCOMPARE(f.model->smartLabel(), QStringLiteral("smart_location"));
    }
};

// A core application is enough, as item models and signal spies need no GUI. The moc file has to
// follow the class, which is declared in this source file.
QTEST_GUILESS_MAIN(TestServerSelection)
#include "tst_server_selection.moc"
