// The settings pages' models over a real store and settings holder: which menu cards show
// for which account state, where the account entry leads, routing-mode taps, sign-out, the
// language choice and the developer page's wipes.
#include "core/extensions/snack_bar_service.h"
#include "features/developer/developer_model.h"
#include "features/language/language_model.h"
#include "features/setting/setting_menu_model.h"
#include "features/setting/smart_routing_model.h"
#include "features/setting/vpn_setting_model.h"
#include "unit/settings/settings_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Drives the settings models directly, without QML, over a fixture whose services, core and router
// record what they were asked. A test sets up the state, builds a model, calls it as a page would,
// and compares the model's getters with the recorded calls and the stored settings. Slots ending
// in _data supply rows to the slot of the same name, and each row gets a new fixture. The snack
// bar and busy overlay services are singletons outside that fixture, so a test counts signals only
// from the moment its spy is made.
class TestSettingsModels : public QObject {
    Q_OBJECT

private slots:
    // A record without a password hides both cards, signed in or not, and only the state with
    // neither a sign-in nor a record leads to the e-mail page.
    void menuCardsFollowTheAccountState_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("record");  // 0 none, 1 with a password, 2 registered without one
        QTest::addColumn<bool>("signInCard");
        QTest::addColumn<bool>("logoutCard");
        QTest::addColumn<QString>("accountLeadsTo");
        QTest::newRow("signed out, nothing stored") << false << 0 << true << false << "SignInEmail";
        QTest::newRow("signed in") << true << 1 << false << true << "Account";
        QTest::newRow("signed out, record kept") << false << 1 << true << false << "Account";
        QTest::newRow("registered without password") << false << 2 << false << false << "Account";
        QTest::newRow("signed in without password") << true << 2 << false << false << "Account";
    }
    void menuCardsFollowTheAccountState()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, record);
        QFETCH(bool, signInCard);
        QFETCH(bool, logoutCard);
        QFETCH(QString, accountLeadsTo);
        SettingsFixture f;
        f.settings->setUserLoggedIn(signedIn);
        // Record 1 becomes userRecord(7, false) and record 2 becomes userRecord(7, true); with 0
        // the fixture's own user is left alone.
        if (record > 0)
            f.services->user = userRecord(7, record == 2);
        SettingMenuModel menu(f.services, f.router);
        QCOMPARE(menu.showSignIn(), signInCard);
        QCOMPARE(menu.showLogout(), logoutCard);

        // The tap goes through the real router, so the account target is read from the top of its
        // stack and not from the model.
        menu.settingMenuTap(SettingMenuModel::Entry::account);
        QCOMPARE(f.router->topRouteName(), accountLeadsTo);
    }

    // Signing in elsewhere or a record arriving later changes the cards without reopening.
    void menuFollowsLaterChanges()
    {
        SettingsFixture f;
        SettingMenuModel menu(f.services, f.router);
        QVERIFY(menu.showSignIn());
        // Changing the holder is enough here: the same menu object must give new answers without
        // being called or rebuilt.
        f.settings->setUserLoggedIn(true);
        QVERIFY(!menu.showSignIn());
        QVERIFY(menu.showLogout());
        f.services->user = userRecord(7, true);
        f.services->email = QStringLiteral("someone@example.org");
        // The record and the e-mail are assigned first and the signal comes last, so whoever
        // reacts to it finds both new values.
        f.services->accountChanged();
        // The user is still signed in, yet the card goes, because the new record has no password;
        // this is the table's last row reached by a change.
        QVERIFY(!menu.showLogout());
        QCOMPARE(menu.accountEmail(), QStringLiteral("someone@example.org"));
    }

    void updateCheckFailureIsShown()
    {
        SettingsFixture f;
        SettingMenuModel menu(f.services, f.router);
        QSignalSpy snackBars(&SnackBarService::instance(), &SnackBarService::showSnackBar);
        menu.settingMenuTap(SettingMenuModel::Entry::checkForUpdates);
        // A depth of 1 means nothing was put on the stack: a check that succeeds answers with a
        // snack bar alone, while a failing one opens a dialog carrying the error text.
        QCOMPARE(f.router->depth(), 1);
        QCOMPARE(snackBars.count(), 1);

        f.services->updateCheckFails = true;
        menu.settingMenuTap(SettingMenuModel::Entry::checkForUpdates);
        QCOMPARE(f.router->entries().back().kind, StackEntryKind::dialog);
        QCOMPARE(f.router->entries().back().properties.value("content").toString(),
                 QStringLiteral("update server unreachable"));
    }

    // Sign-out asks first; success returns to the home screen signed out, without the kept
    // record signing this device straight back in; a refusal is shown and changes nothing.
    void signOut_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    // The logout request stays open until the test answers it, which allows three separate looks:
    // before the confirmation, while the request runs, and after the outcome.
    void signOut()
    {
        QFETCH(bool, accepted);
        SettingsFixture f;
        f.settings->setUserLoggedIn(true);
        f.settings->setEmail(QStringLiteral("someone@example.org"));
        // The settings page is pushed so that the two outcomes differ: success must unwind the
        // stack to depth 1, a refusal must leave Setting on top.
        f.router->pushPath("/setting");
        SettingMenuModel menu(f.services, f.router);
        QSignalSpy errors(&SnackBarService::instance(), &SnackBarService::showSnackBarError);

        menu.askLogout();
        // The dialog is an entry on the router's stack, and its id is needed to run one of its
        // buttons. Action 1 confirms.
        const int dialog = f.router->entries().back().id;
        QCOMPARE(f.router->entries().back().kind, StackEntryKind::dialog);
        QVERIFY(f.services->logoutEmails.isEmpty());
        f.router->runAction(dialog, 1);
        QCOMPARE(f.services->logoutEmails, QStringList{"someone@example.org"});
        QVERIFY(BusyOverlayService::instance().isVisible());

        if (accepted) {
            f.services->logouts.back().answer(userRecord(7, false));
        } else {
            const QString text = QStringLiteral("network unreachable");
            // The failure carries two texts; the snack bar must show the second, "No connection",
            // and not the first.
            f.services->logouts.back().answer(std::unexpected(Failure{text, QStringLiteral("No connection")}));
        }
        settle();
        QVERIFY(!BusyOverlayService::instance().isVisible());
        if (accepted) {
            // The comparison includes the order: the server logout comes first, then the clearing,
            // then keeping the signed-out user data. After a refusal "logout" stands alone, so
            // nothing local has been cleared.
            QCOMPARE(f.services->calls,
                     (QStringList{"logout", "clearLogoutData", "keepSignedOutUserData"}));
            QCOMPARE(f.router->depth(), 1);
            QVERIFY(!f.stored().userLoggedIn);
            QCOMPARE(errors.count(), 0);
        } else {
            QCOMPARE(f.services->calls, QStringList{"logout"});
            QCOMPARE(f.router->topRouteName(), QStringLiteral("Setting"));
            QVERIFY(f.stored().userLoggedIn);
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("No connection"));
        }
    }

    // Any tap asks the core, the mode already chosen included; the page closes after the
    // answer, and a refusal puts the old mode back and says so.
    void routingModeTap_data()
    {
        QTest::addColumn<bool>("storedSmart");
        QTest::addColumn<bool>("tapSmart");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same mode again") << true << true << true;
        QTest::newRow("other mode") << false << true << true;
        QTest::newRow("other mode refused") << false << true << false;
        QTest::newRow("same mode refused") << true << true << false;
    }
    void routingModeTap()
    {
        QFETCH(bool, storedSmart);
        QFETCH(bool, tapSmart);
        QFETCH(bool, accepted);
        // The stored mode has to be in the seed, because the fixture takes its settings when it is
        // constructed and the model is built on top of them.
        AppSetting seed = SettingsFixture::seeded();
        seed.routingModeRaw = storedSmart ? "smart_routing" : "full_tunnel";
        SettingsFixture f(seed);
        SmartRoutingModel model(f.services);
        QSignalSpy closes(&model, &SmartRoutingModel::closeRequested);
        QSignalSpy snackBars(&SnackBarService::instance(), &SnackBarService::showSnackBar);

        model.choose(tapSmart);
        QCOMPARE(f.core->modes, std::vector<bool>{tapSmart});
        // The tapped mode shows before the core has answered. From full_tunnel with a tap on smart
        // routing, smartRouting() is already true here while no close has been requested.
        QCOMPARE(model.smartRouting(), tapSmart);
        QCOMPARE(closes.count(), 0);
        f.core->answer(0, accepted);
        settle();
        QCOMPARE(closes.count(), 1);
        QCOMPARE(snackBars.count(), accepted ? 0 : 1);
        // For "other mode refused" the stored mode is full_tunnel and the tap asks for smart
        // routing, so expected is false: the model and the store both read full_tunnel again and
        // one snack bar appears. The page closes in that case too.
        const bool expected = accepted ? tapSmart : storedSmart;
        QCOMPARE(model.smartRouting(), expected);
        QCOMPARE(f.stored().routingModeRaw, QString(expected ? "smart_routing" : "full_tunnel"));
    }

    // The switch asks for a value, the row turns the stored one over; a refusal shows the
    // old value again.
    void blockAds_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void blockAds()
    {
        QFETCH(bool, accepted);
        SettingsFixture f;
        // The core answers block-ads requests from this flag, so unlike the routing mode there is
        // no separate answer step and the result can be compared right after the call.
        f.core->blockAdsAccepted = accepted;
        VpnSettingModel model(f.services);
        QSignalSpy changes(&model, &VpnSettingModel::changed);
        model.setBlockAds(true);
        QCOMPARE(model.blockAds(), accepted);
        // The signal is required after a refusal as well, since a view that already moved its
        // switch needs a reason to read the old value again.
        QVERIFY(changes.count() > 0);
        model.toggleBlockAds();
        // Accepted: true is stored, so the toggle asks for false and the calls are {true, false}.
        // Refused: the value stays false, so the toggle asks for true again and the calls are
        // {true, true}. Both end with blocking off.
        QCOMPARE(f.core->blockAdsCalls, (std::vector<bool>{true, !accepted}));
        QCOMPARE(model.blockAds(), false);
    }

    void languageChoice_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Persian") << "fa_IR" << "fa_IR";
        QTest::newRow("script") << "zh_Hant" << "zh_Hant";
        // Only the middle part is dropped: a two-part code such as zh_Hant is stored unchanged,
        // even though its second part is a script and not a region.
        QTest::newRow("three parts keep first and last") << "sr_Latn_RS" << "sr_RS";
    }
    void languageChoice()
    {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        SettingsFixture f;
        LanguageModel model(f.services);
        // The count is exact, so adding or removing a language means changing it here too.
        QCOMPARE(model.rowCount(), 19);
        QCOMPARE(model.selectedCode(), QStringLiteral("en_US"));
        QSignalSpy closes(&model, &LanguageModel::closeRequested);
        // An empty code is turned down with false and must not close the page; the single entry in
        // locales below shows that it did not reach the services either.
        QVERIFY(!model.choose(QString()));
        QCOMPARE(closes.count(), 0);
        QVERIFY(model.choose(code));
        QCOMPARE(f.services->locales, QStringList{stored});
        QCOMPARE(f.stored().locale, stored);
        QCOMPARE(closes.count(), 1);
    }

    // Both wipes ask first (cancel keeps everything), then close the log file and the store
    // before the directory goes; the restart ends the program through its shut-down path.
    void wipesAskFirst_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("reset") << true;
        QTest::newRow("stage environment") << false;
    }
    void wipesAskFirst()
    {
        QFETCH(bool, reset);
        SettingsFixture f;
        f.services->user = userRecord(42, false);
        const QString storeDir = f.env.appDirectory() + "/objectbox-db";
        QVERIFY(QDir(storeDir).exists());
        DeveloperModel model(f.services, f.router);
        QCOMPARE(model.userIdText(), QStringLiteral("42"));
        // Both wipes share the same sequence of dialogs, so one lambda lets the rest of the test
        // run unchanged for either row.
        auto request = [&] { reset ? model.requestReset() : model.requestStage(true); };

        request();
        QCOMPARE(f.router->entries().back().kind, StackEntryKind::dialog);
        // Action 0 cancels the first dialog. The directory check and the empty call list together
        // show that no part of the wipe had begun.
        f.router->runAction(f.router->entries().back().id, 0);
        QCOMPARE(f.router->depth(), 1);
        QVERIFY(QDir(storeDir).exists());
        QVERIFY(f.services->calls.isEmpty());

        request();
        f.router->runAction(f.router->entries().back().id, 1);
        QVERIFY(!QDir(storeDir).exists());
        QCOMPARE(f.services->calls.first(), QStringLiteral("closeLogFile"));
        // The environment file tells the two wipes apart: switching to stage leaves it in the
        // application directory, a reset leaves none.
        QCOMPARE(QFile::exists(f.env.appDirectory() + "/.orvet_env"), !reset);
        QCOMPARE(f.services->exits, 0);
        QCOMPARE(f.router->entries().back().kind, StackEntryKind::dialog);
        QCOMPARE(f.router->entries().back().properties.value("title").toString(),
                 QString(reset ? "Reset" : "Restart Required"));
        // On this second dialog action 0 is the restart, and the exit count must stay at 0 until
        // it is run.
        f.router->runAction(f.router->entries().back().id, 0);
        QCOMPARE(f.services->exits, 1);
    }
};

QTEST_MAIN(TestSettingsModels)
#include "tst_settings_models.moc"
