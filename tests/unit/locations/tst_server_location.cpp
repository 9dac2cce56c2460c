/*
 * Tests the notifier that holds the selected server location and the one that holds the catalogue,
 * both on a fake store. A fetch leaves an open call in the fake, and the test answers it by index,
 * so it decides when and in what order replies arrive. settle() follows each answer so that the
 * reply is handled before the result is read. Selection tests compare the held value with
 * services->stored, since the two have to agree after a change.
 */
#include "core/localization/i18n.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "support/test_support.h"
#include "unit/locations/location_fakes.h"

#include <QSignalSpy>
#include <QTest>

namespace {

ServerLocationEntity catalogueLocation()
{
    return initialServerLocation().halvixLocation(makeLocation("Germany", "DE", "Berlin", "wg-ber-1"));
}

// Only the name and type are set. The name has to match an entry in services->servers, or a
// notifier built on this stored selection falls back to Smart Location.
ServerLocationEntity privateLocation()
{
    return ServerLocationEntity(QStringLiteral("home-box"), QStringLiteral("privateServer"));
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for its namesake. Each test builds its own environment, fake and notifier, so none depends
// on another having run.
class TestServerLocation : public QObject {
    Q_OBJECT

private slots:
    void startsFromStorageOrTheDefault()
    {
        TestEnvironment env;
        auto services = std::make_shared<FakeLocationServices>();
        ServerLocationNotifier fresh(services);
        QCOMPARE(fresh.location().serverType, QStringLiteral("auto"));
        QCOMPARE(fresh.location().displayName, QStringLiteral("Smart Location"));
        QVERIFY(fresh.location().autoLocation().has_value());
        QCOMPARE(fresh.location().autoLocation()->displayName, i18n(QStringLiteral("fastest_server")));

        services->stored = catalogueLocation();
        ServerLocationNotifier restored(services);
        QCOMPARE(restored.location(), catalogueLocation());

        // A stored private server selection is kept while the server is stored, and gives way
        // to Smart Location (in storage too) once the server has been removed.
        PrivateServerEntity box;
        box.serverName = QStringLiteral("home-box");
        services->servers = {box};
        services->stored = privateLocation();
        QCOMPARE(ServerLocationNotifier(services).location(), privateLocation());
        services->servers.clear();
        // No settle() comes before the checks: by the time location() has been read, the missing
        // server has been noticed and the store rewritten.
        ServerLocationNotifier afterRemoval(services);
        QCOMPARE(afterRemoval.location(), initialServerLocation());
        QCOMPARE(services->stored, std::optional(initialServerLocation()));
    }

    void updateStoresBeforeReturning()
    {
        TestEnvironment env;
        auto services = std::make_shared<FakeLocationServices>();
        ServerLocationNotifier holder(services);
        QSignalSpy changed(&holder, &ServerLocationNotifier::locationChanged);
        // The store, the held value and the signal are checked with no settle() between, so all
        // three have to be done when this call returns.
        holder.updateServerLocation(privateLocation());
        QCOMPARE(services->stored, std::optional(privateLocation()));
        QCOMPARE(holder.location(), privateLocation());
        QCOMPARE(changed.count(), 1);
    }

    void refreshAsksTheCoreOnlyWhenConnectedAndAutomatic_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<ServerLocationEntity>("selection");
        QTest::addColumn<bool>("asks");
        QTest::newRow("disconnected, automatic") << false << initialServerLocation() << false;
        QTest::newRow("connected, automatic") << true << initialServerLocation() << true;
        // A type the code does not know falls on the automatic side, so it is refreshed just like
        // "auto".
        QTest::newRow("connected, unknown type counts as automatic")
            << true << ServerLocationEntity(QString(), QStringLiteral("bogus")) << true;
        QTest::newRow("connected, catalogue location") << true << catalogueLocation() << false;
        QTest::newRow("connected, private server") << true << privateLocation() << false;
    }

    void refreshAsksTheCoreOnlyWhenConnectedAndAutomatic()
    {
        QFETCH(bool, connected);
        QFETCH(ServerLocationEntity, selection);
        QFETCH(bool, asks);
        TestEnvironment env;
        auto logs = recordLogs();
        installFakeTunnel();
        if (connected)
            reportStatus(VPNStatus::connected);
        auto services = std::make_shared<FakeLocationServices>();
        services->stored = selection;
        // The private server row needs this entry. Without it the notifier would swap the stored
        // selection for Smart Location on construction, and the refresh would then ask the core.
        PrivateServerEntity box;
        box.serverName = privateLocation().serverName;
        services->servers = {box};
        ServerLocationNotifier holder(services);

        holder.ifNeededGetAutoServerLocation();
        QCOMPARE(services->autoCalls.size(), size_t(asks ? 1 : 0));
        QCOMPARE(logs->contains("No need to fetch auto server location."), !asks);
        // The request is still unanswered, so nothing may be saved yet. This also shows that
        // construction did not write back the stored selection, not even the unknown type.
        QCOMPARE(services->saves.size(), size_t(0));
    }

    void refreshMakesTheAutomaticShape()
    {
        TestEnvironment env;
        auto logs = recordLogs();
        installFakeTunnel();
        reportStatus(VPNStatus::connected);
        auto services = std::make_shared<FakeLocationServices>();
        ServerLocationEntity picked = initialServerLocation();
        // A Smart Location pick leaves this name in the selection, so the refresh has to cope with
        // it and clear it.
        picked.serverName = QStringLiteral("Smart Location");
        services->stored = picked;
        ServerLocationNotifier holder(services);

        holder.ifNeededGetAutoServerLocation();
        services->autoCalls.at(0).answer(makeAutoServer("Germany", "DE", "Berlin", "wireguard-ber-3"));
        settle();

        const ServerLocationEntity& now = holder.location();
        QCOMPARE(now.serverName, QString()); // the picked name gives way to the automatic shape
        QCOMPARE(now.serverType, QStringLiteral("auto"));
        QCOMPARE(now.city, QStringLiteral("Berlin"));
        // Joining the four fields checks them together: the result is empty only if each of them
        // is.
        QCOMPARE(now.country + now.countryCode + now.displayName + now.protocol, QString());
        // The label is made from the reply's country and city, "Germany" and "Berlin" giving
        // "Germany - Berlin", while the server name is taken over unchanged.
        AutoLocationEntity expected{"Germany", "DE", "Germany - Berlin", QStringLiteral("wireguard-ber-3")};
        QCOMPARE(now.autoLocation(), std::optional(expected));
        QCOMPARE(services->stored, std::optional(now));
        QVERIFY(logs->contains(
            R"(Fetched auto server location: {"country":"Germany","city":"Berlin","latitude":0.0,"longitude":0.0,"country_code":"DE"})"));
    }

    void refreshAnsweredAfterAPickKeepsThePick()
    {
        TestEnvironment env;
        installFakeTunnel();
        reportStatus(VPNStatus::connected);
        auto services = std::make_shared<FakeLocationServices>();
        ServerLocationNotifier holder(services);

        holder.ifNeededGetAutoServerLocation();
        // The pick falls between the request and its reply. If the reply were still applied, a
        // slow answer would move the user from Berlin to Paris, in the store as well.
        holder.updateServerLocation(catalogueLocation());
        services->autoCalls.at(0).answer(makeAutoServer("France", "FR", "Paris", "wg-par-1"));
        settle();
        QCOMPARE(holder.location(), catalogueLocation());
        QCOMPARE(services->stored, std::optional(catalogueLocation()));
    }

    void failedRefreshKeepsTheSelection()
    {
        TestEnvironment env;
        auto logs = recordLogs();
        installFakeTunnel();
        reportStatus(VPNStatus::connected);
        auto services = std::make_shared<FakeLocationServices>();
        ServerLocationNotifier holder(services);
        // A copy, not a reference, so that a change made by the failed refresh would show up in
        // the comparison.
        const ServerLocationEntity before = holder.location();

        holder.ifNeededGetAutoServerLocation();
        services->autoCalls.at(0).answer(std::unexpected(Failure{"boom", "Something failed"}));
        settle();
        QCOMPARE(holder.location(), before);
        QVERIFY(services->saves.empty());
        QVERIFY(logs->contains(
            "Failed to fetch auto server location: Failure(error: boom, localizedErrorMessage: Something failed)"));
    }

    void catalogueFirstFetchFailureThenForcedFetches()
    {
        TestEnvironment env;
        auto logs = recordLogs();
        auto services = std::make_shared<FakeLocationServices>();
        AvailableServersNotifier holder(services);
        // The notifier starts its first fetch by itself on construction; that fetch is entry 0 of
        // catalogueCalls.
        QVERIFY(holder.isLoading());

        services->catalogueCalls.at(0).answer(std::unexpected(Failure{"x", "No route"}));
        settle();
        QVERIFY(holder.hasError());
        // The user sees this fixed text, while the failure's own message, "No route", goes to the
        // log.
        QCOMPARE(holder.errorText(), QStringLiteral("Exception: Failed to available servers"));
        QVERIFY(logs->contains("Error getting available servers: No route"));

        const auto berlin = makeLocation("Germany", "DE", "Berlin", "wg-ber-1");
        // Each forced fetch adds an entry, here 1 and later 2. A success also clears the error
        // left by the first fetch.
        holder.forceFetchAvailableServers();
        services->catalogueCalls.at(1).answer(makeCatalogue({berlin}));
        settle();
        QVERIFY(!holder.hasError());
        QCOMPARE(holder.locations(), std::vector<Location_>{berlin});

        // A failed refresh keeps the catalogue it had.
        holder.forceFetchAvailableServers();
        services->catalogueCalls.at(2).answer(std::unexpected(Failure{"x", "No route"}));
        settle();
        QCOMPARE(holder.locations(), std::vector<Location_>{berlin});
        QVERIFY(!holder.hasError());
    }

    void lateFirstFetchDoesNotReplaceAForcedOne()
    {
        TestEnvironment env;
        auto services = std::make_shared<FakeLocationServices>();
        AvailableServersNotifier holder(services);
        const auto paris = makeLocation("France", "FR", "Paris", "wg-par-1");
        holder.forceFetchAvailableServers();
        services->catalogueCalls.at(1).answer(makeCatalogue({paris}));
        settle();
        // Entry 0 is older than the forced fetch already answered, so its reply has to be ignored;
        // a late failure may not discard Paris.
        services->catalogueCalls.at(0).answer(std::unexpected(Failure{"x", "late"}));
        settle();
        QCOMPARE(holder.locations(), std::vector<Location_>{paris});
    }
};

// Runs under a core application without a GUI. The class is declared in this source file, so the
// moc file has to be included after it for the Q_OBJECT parts to be defined.
QTEST_GUILESS_MAIN(TestServerLocation)
#include "tst_server_location.moc"
