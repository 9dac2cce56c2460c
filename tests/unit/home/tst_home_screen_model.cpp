/*
 * Each test builds a HomeScreenModel on fake services, drives it through the calls a view would
 * make and counts the signals that come back with QSignalSpy. The Fixture first puts fake-backed
 * holders into the shared StateContainer, so it has to exist before the model does. Settings and
 * tunnel answers are prepared on the fakes, then the model is made, then the spy is attached, and
 * only then is the action triggered. Results are read from three places: the spies, the calls
 * recorded by the fakes and the recorded log. Most cases are table-driven, with a _data slot
 * feeding the slot of the same name.
 */
#include "core/common/app_assets.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "features/home/app_event_notifier.h"
#include "features/home/feature_flag_notifier.h"
#include "features/home/home_screen_model.h"
#include "features/vpn/server_location_notifier.h"
#include "support/test_support.h"
#include "unit/home/home_fakes.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The holders the screen reads, on fakes; the model is made by the test when its settings
// are in place.
struct Fixture {
    // Members are built in the order written and destroyed in reverse, so the environment is there
    // before the fakes and outlives them. The constructor body runs after all of them exist.
    TestEnvironment env;
    std::shared_ptr<RecordingLogPrinter> logs = recordLogs();
    std::shared_ptr<FakeHomeServices> home = std::make_shared<FakeHomeServices>();
    std::shared_ptr<FakeLocationServices> locations = std::make_shared<FakeLocationServices>();
    // Shared with the installed fake tunnel: tests put startAnswer and stopAnswer in here before
    // acting, and read the recorded calls afterwards.
    std::shared_ptr<FakeTunnelServices::Log> tunnel = installFakeTunnel();

    Fixture()
    {
        // The flag and event holders get the same fake that the tests hand to the model, so a
        // setting changed on it is seen by both sides.
        StateContainer::instance().overrideWith(new FeatureFlagNotifier(home));
        StateContainer::instance().overrideWith(new AppEventNotifier(home));
        StateContainer::instance().overrideWith(new ServerLocationNotifier(locations));
    }
    // Answers the first flag request on record, which must already have been made, as at(0) has
    // nothing to give on an empty list. Two tests call this without showing the screen, so the
    // request cannot depend on screenShown().
    void flagsArrive(const QString& json)
    {
        home->flagCalls.at(0).answer(json);
        settle();
    }
};

// Takes the name before the code, while the entity is filled with the code before the name.
// Passing std::nullopt as the tag stands for a location that has not been resolved to a server.
AutoLocationEntity automatic(const QString& name, const QString& code, std::optional<QString> tag)
{
    return AutoLocationEntity{"", code, name, std::move(tag)};
}

} // namespace

class TestHomeScreenModel : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first data slot, so the i18n() calls in the tables below already return
    // loaded texts.
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }

    void onboardingRedirect_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::newRow("not completed: opens onboarding") << false;
        QTest::newRow("completed: stays") << true;
    }

    void onboardingRedirect()
    {
        QFETCH(bool, completed);
        Fixture f;
        f.home->setting.onboardingCompleted = completed;
        HomeScreenModel model(f.home);
        // The spy counts only what is emitted after it is attached, so it has to stand between
        // building the model and showing the screen.
        QSignalSpy onboarding(&model, &HomeScreenModel::openOnboarding);
        model.screenShown();
        QCOMPARE(onboarding.count(), completed ? 0 : 1);
    }

    // The first row is the case where the dialog appears. The rows expecting false each spoil one
    // input of it: a flag, the earlier connection or the dismissal.
    void consentDialog_data()
    {
        QTest::addColumn<bool>("connectedOnce");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("shown");
        QTest::newRow("both flags true") << true << false << R"({"otel.metrics":true,"otel.traces":true})" << true;
        // The text "yes" and the number 1 pass as true, while "on" in a later row does not, so a
        // flag is not true merely because it is a non-empty text.
        QTest::newRow("yes and 1 count as true") << true << false << R"({"otel.metrics":"yes","otel.traces":1})" << true;
        QTest::newRow("one flag false") << true << false << R"({"otel.metrics":true,"otel.traces":false})" << false;
        QTest::newRow("one flag missing") << true << false << R"({"otel.metrics":true})" << false;
        QTest::newRow("unknown text") << true << false << R"({"otel.metrics":"on","otel.traces":true})" << false;
        QTest::newRow("never connected") << false << false << R"({"otel.metrics":true,"otel.traces":true})" << false;
        QTest::newRow("already shown") << true << true << R"({"otel.metrics":true,"otel.traces":true})" << false;
    }

    void consentDialog()
    {
        QFETCH(bool, connectedOnce);
        QFETCH(bool, dismissed);
        QFETCH(QString, flags);
        QFETCH(bool, shown);
        Fixture f;
        // Both settings are written before the model is made, because the model takes them as they
        // are at that moment.
        f.home->setting.successfulConnection = connectedOnce;
        f.home->setting.telemetryDialogDismissed = dismissed;
        HomeScreenModel model(f.home);
        QSignalSpy dialog(&model, &HomeScreenModel::showTelemetryDialog);
        model.screenShown();
        // Here the flags come after the screen is shown; consentDialogIsOfferedOnce() covers the
        // opposite order.
        f.flagsArrive(flags);
        QCOMPARE(dialog.count(), shown ? 1 : 0);
        // Marked as shown before any answer, so it is offered once per installation.
        QCOMPARE(f.home->calls.contains("setTelemetryDialogShown"), shown);
    }

    // Gives the model three occasions to offer the dialog: the flags arriving, the signal repeated
    // by hand and the screen being shown. The count must still be 1.
    void consentDialogIsOfferedOnce()
    {
        Fixture f;
        f.home->setting.successfulConnection = true;
        HomeScreenModel model(f.home);
        QSignalSpy dialog(&model, &HomeScreenModel::showTelemetryDialog);
        f.flagsArrive(R"({"otel.metrics":true,"otel.traces":true})");
        emit StateContainer::instance().read<FeatureFlagNotifier>()->flagsChanged();
        model.screenShown();
        QCOMPARE(dialog.count(), 1);
        model.answerTelemetry(false);
        // The fake records the refused consent as a 0 after the call's name, so this checks the
        // value passed on as well as the call.
        QVERIFY(f.home->calls.contains("updateAnonymousDataConsent 0"));
    }

    // The flags arrive while no connection has succeeded yet, so nothing is offered. The setting
    // then turns true and the signal is repeated, which would bring up the dialog if the model
    // read the setting again.
    void firstConnectionAfterTheFlagsBringsNoDialog()
    {
        Fixture f;
        HomeScreenModel model(f.home);
        QSignalSpy dialog(&model, &HomeScreenModel::showTelemetryDialog);
        f.flagsArrive(R"({"otel.metrics":true,"otel.traces":true})");
        // The check reads the settings as they were when the screen was built.
        f.home->setting.successfulConnection = true;
        emit StateContainer::instance().read<FeatureFlagNotifier>()->flagsChanged();
        QCOMPARE(dialog.count(), 0);
    }

    void accountEntryNeedsAStoredRecord()
    {
        Fixture f;
        HomeScreenModel model(f.home);
        QSignalSpy account(&model, &HomeScreenModel::openAccount);
        model.accountTapped();
        QCOMPARE(account.count(), 0);
        // The record is stored after the model was made, and the second tap must find it. A model
        // that looked only once, at construction, would fail here.
        f.home->stored = makeUser("u@x.org", {}, "me");
        model.accountTapped();
        QCOMPARE(account.count(), 1);
    }

    // Expected tiles hold translation keys such as "smart_location" where the text is the
    // program's own, and plain text where it comes from the location.
    void locationTile_data()
    {
        QTest::addColumn<ServerLocationEntity>("selection");
        QTest::addColumn<LocationTileInfo>("tile");

        ServerLocationEntity::Options autoOptions;
        // The tag supplies the protocol shown: "wireguard-mad-1" becomes "Wireguard" on the tile.
        // Without a tag, as in the next rows, that field is empty.
        autoOptions.autoLocationParam = automatic("Spain - Madrid", "ES", QStringLiteral("wireguard-mad-1"));
        QTest::newRow("automatic, resolved") << ServerLocationEntity("", "auto", autoOptions)
                                             << LocationTileInfo{"smart_location", "Spain - Madrid", "ES", "Wireguard", true};
        autoOptions.autoLocationParam = automatic("", "", std::nullopt);
        QTest::newRow("automatic, empty name") << ServerLocationEntity("", "auto", autoOptions)
                                               << LocationTileInfo{"smart_location", "fastest_server", "", "", true};
        // The stored default placeholder, in whatever language it was stored, is shown translated.
        for (const char* stored : {"Fastest server", "Самый быстрый сервер"}) {
            autoOptions.autoLocationParam = automatic(QString::fromUtf8(stored), "", std::nullopt);
            QTest::newRow(stored) << ServerLocationEntity("", "auto", autoOptions)
                                  << LocationTileInfo{"smart_location", "fastest_server", "", "", true};
        }
        QTest::newRow("automatic, none") << ServerLocationEntity("", "auto")
                                         << LocationTileInfo{"smart_location", "fastest_server", "", "", true};
        // The tag "x" must not reach the tile: an unrecognised type gives the same result as an
        // automatic selection with no location.
        QTest::newRow("unknown type counts as automatic")
            << ServerLocationEntity("x", "bogus") << LocationTileInfo{"smart_location", "fastest_server", "", "", true};

        ServerLocationEntity::Options saved;
        saved.displayName = "DE-Frankfurt";
        saved.countryCode = "DE";
        saved.protocol = "vless";
        // A private server is labelled with its own tag, "home-box", where a catalogue location
        // gets the key "selected_location". The stored "vless" is shown as "Vless".
        QTest::newRow("private server") << ServerLocationEntity("home-box", "privateServer", saved)
                                        << LocationTileInfo{"home-box", "DE-Frankfurt", "DE", "Vless", false, false};
        // The options are reused, so the country code "DE" carries over from the row above; only
        // the name and the protocol change.
        saved.displayName = "Germany - Berlin";
        saved.protocol = "";
        QTest::newRow("catalogue location") << ServerLocationEntity("wg-ber-1", "halvixLocation", saved)
                                            << LocationTileInfo{"selected_location", "Germany - Berlin", "DE", "", false};
    }

    // The mapping is a free function of the selection, so neither a fixture nor a model is needed.
    void locationTile()
    {
        QFETCH(ServerLocationEntity, selection);
        QFETCH(LocationTileInfo, tile);
        QCOMPARE(locationTileInfo(selection), tile);
    }

    // One model is kept throughout, so its getters must give the holders' present values. The
    // disconnected state has a different key and name, while the error state uses "error" for
    // both.
    void tilesFollowTheHolders()
    {
        Fixture f;
        HomeScreenModel model(f.home);
        QCOMPARE(model.statusKey(), QStringLiteral("vpn_status_disconnected"));
        QCOMPARE(model.statusName(), QStringLiteral("disconnected"));
        reportStatus(VPNStatus::error);
        QCOMPARE(model.statusKey(), QStringLiteral("error"));
        QCOMPARE(model.statusName(), QStringLiteral("error"));
        StateContainer::instance().read<ServerLocationNotifier>()->updateServerLocation(
            ServerLocationEntity("wg-ber-1", "halvixLocation"));
        QCOMPARE(model.locationLabel(), QStringLiteral("selected_location"));
    }

    // The statuses are reported in list order; an empty list leaves the initial disconnected
    // state. The two transitional states must lead to no tunnel call at all.
    void switchActsByState_data()
    {
        QTest::addColumn<QList<VPNStatus>>("statuses");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("disconnected starts") << QList<VPNStatus>{} << QStringList{"startVPN"};
        // After an error a tap stops the tunnel instead of starting it again.
        QTest::newRow("error stops") << QList<VPNStatus>{VPNStatus::error} << QStringList{"stopVPN"};
        QTest::newRow("connected stops") << QList<VPNStatus>{VPNStatus::connected} << QStringList{"stopVPN"};
        QTest::newRow("connecting ignores") << QList<VPNStatus>{VPNStatus::connecting} << QStringList{};
        QTest::newRow("disconnecting ignores") << QList<VPNStatus>{VPNStatus::disconnecting} << QStringList{};
    }

    void switchActsByState()
    {
        QFETCH(QList<VPNStatus>, statuses);
        QFETCH(QStringList, calls);
        Fixture f;
        // Reported before the model exists, so it has to pick up the current state and not just
        // later changes.
        for (VPNStatus s : statuses)
            reportStatus(s);
        HomeScreenModel model(f.home);
        model.switchTapped();
        settle();
        QCOMPARE(f.tunnel->calls, calls);
        // A tap that is ignored leaves no log line either, so the log and the tunnel calls must
        // agree in each row.
        QCOMPARE(f.logs->contains("VPN Switch tapped"), !calls.isEmpty());
    }

    void switchFailureIsShownAndLogged()
    {
        Fixture f;
        // The second text of the failure is the one meant for the user. It must appear unchanged
        // in the snack bar and again in the log.
        f.tunnel->startAnswer = std::unexpected(Failure{"e", "No permission"});
        HomeScreenModel model(f.home);
        QSignalSpy snack(&model, &HomeScreenModel::snackBar);
        model.switchMoved(true);
        settle();
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("No permission"));
        QVERIFY(f.logs->contains("VPN Switch changed to: true"));
        QVERIFY(f.logs->contains("Error changing VPN state: No permission"));
    }

    // A failure that brings no message for the user still says what went wrong; the core's
    // detail goes to the log.
    void switchFailureWithoutAMessageSaysSo_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("connect") << false << i18n("could_not_connect");
        QTest::newRow("disconnect") << true << i18n("could_not_disconnect");
    }
    void switchFailureWithoutAMessageSaysSo()
    {
        QFETCH(bool, connected);
        QFETCH(QString, shown);
        Fixture f;
        // Both answers are prepared, but each row uses one: a disconnected model starts, a
        // connected one stops. The start failure has an empty message and the stop failure a
        // single space, so a blank message must count as none.
        f.tunnel->startAnswer = std::unexpected(Failure{"tunnel permission missing", ""});
        f.tunnel->stopAnswer = std::unexpected(Failure{"tunnel permission missing", " "});
        if (connected)
            reportStatus(VPNStatus::connected);
        HomeScreenModel model(f.home);
        QSignalSpy snack(&model, &HomeScreenModel::snackBar);
        model.switchTapped();
        settle();
        // Exactly one snack bar is expected, so the replacement text may not come in addition to a
        // blank one.
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), shown);
        QVERIFY(f.logs->contains("tunnel permission missing"));
    }

    void tunnelErrorsAreShown_data()
    {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a text") << std::optional<QString>("handshake failed") << "handshake failed";
        QTest::newRow("without") << std::optional<QString>() << i18n("error_while_vpn_connection");
    }

    void tunnelErrorsAreShown()
    {
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, shown);
        Fixture f;
        HomeScreenModel model(f.home);
        QSignalSpy snack(&model, &HomeScreenModel::snackBar);
        // A text that comes with a status other than error must not be shown. The count of 1 below
        // covers both reports, so a snack bar for this one would make it 2.
        reportStatus(VPNStatus::connected, QStringLiteral("ignored"));
        reportStatus(VPNStatus::error, error);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), shown);
    }
};

// The tests need an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestHomeScreenModel)
#include "tst_home_screen_model.moc"
