// The decisions of the onboarding screen: its buttons per slide, the one-time switch to
// smart routing, the mode cards, and completing, which stores nothing but the completion.
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "features/onboarding/onboarding_model.h"
#include "unit/onboarding/onboarding_fixture.h"

#include <QSignalSpy>
#include <QTest>

// Each test drives the model through its public calls and judges it by the requests the core
// received, the stored setting and the number of times the close callback ran.
class TestOnboardingModel : public QObject {
    Q_OBJECT

    std::unique_ptr<OnboardingFixture> f;
    std::unique_ptr<AppSettingNotifier> settings;
    std::unique_ptr<OnboardingModel> model;
    // A count and not a flag, so that closing twice can be told from closing once.
    int closes = 0;

    // Call it once per test, after init(): the model keeps a plain pointer to the settings, and
    // assigning new settings frees the old ones.
    void open(std::optional<RoutingMode> storedMode = {})
    {
        settings = f->settings(storedMode);
        model = std::make_unique<OnboardingModel>(settings.get(), [this] { ++closes; });
    }

private slots:
    void init()
    {
        f = std::make_unique<OnboardingFixture>();
        closes = 0;
    }

    void cleanup()
    {
        // Runs from user to used: the model points to the settings, and the settings work on the
        // fixture's store.
        model.reset();
        settings.reset();
        f.reset();
    }

    void buttonsFollowTheSlide_data()
    {
        QTest::addColumn<int>("slide");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<int>("afterPrimary");
        QTest::addColumn<int>("closesAfterPrimary");
        QTest::newRow("first") << 0 << "get_started" << true << 1 << 0;
        QTest::newRow("second") << 1 << "continue" << false << 2 << 0;
        // The last slide has no next one, so the index stays at 2 and the press closes the screen
        // instead.
        QTest::newRow("third completes") << 2 << "continue" << false << 2 << 1;
    }

    void buttonsFollowTheSlide()
    {
        QFETCH(int, slide);
        QFETCH(QString, label);
        QFETCH(bool, skip);
        QFETCH(int, afterPrimary);
        QFETCH(int, closesAfterPrimary);
        open();
        model->setCurrentIndex(slide);
        QCOMPARE(model->primaryLabelKey(), label);
        QCOMPARE(model->skipVisible(), skip);

        model->primaryPressed();
        QCOMPARE(model->currentIndex(), afterPrimary);
        QCOMPARE(closes, closesAfterPrimary);
        // The close count doubles as the expected flag: the first two rows expect 0 closes and
        // therefore no stored completion.
        QCOMPARE(f->stored().onboardingCompleted, closesAfterPrimary == 1);
    }

    void slidesOutsideTheCarouselAreIgnored()
    {
        open();
        QSignalSpy changed(model.get(), &OnboardingModel::currentIndexChanged);
        model->setCurrentIndex(-1);
        // These are the nearest invalid values on either side: one below the first slide and the
        // first index past the last.
        model->setCurrentIndex(OnboardingModel::kSlideCount);
        QCOMPARE(model->currentIndex(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void preselection_data()
    {
        QTest::addColumn<int>("storedMode"); // -1: nothing stored yet
        QTest::addColumn<bool>("coreAccepts");
        QTest::addColumn<int>("coreCalls");
        QTest::addColumn<QString>("modeAfter");
        QTest::newRow("new installation, accepted")
            << -1 << true << 1 << "smart_routing";
        // The mode goes to smart and back: it is stored before the core answers, and the refusal
        // returns it to full tunnel.
        QTest::newRow("new installation, refused")
            << -1 << false << 1 << "full_tunnel";
        // With smart routing already stored the core is not asked, so the coreAccepts value of
        // this row is not used.
        QTest::newRow("already smart") << int(RoutingMode::smart) << true << 0 << "smart_routing";
    }

    // Smart routing is turned on once per screen, quietly: a refusal shows nothing.
    void preselection()
    {
        QFETCH(int, storedMode);
        QFETCH(bool, coreAccepts);
        QFETCH(int, coreCalls);
        QFETCH(QString, modeAfter);
        // Turns the table's -1 into "no stored mode"; other numbers are cast back to the enum they
        // came from.
        open(storedMode < 0 ? std::nullopt : std::optional(RoutingMode(storedMode)));
        QSignalSpy snackBars(&SnackBarService::instance(), &SnackBarService::showSnackBar);

        model->screenBuilt();
        // The second call checks the once-per-screen rule: a new installation must still count 1
        // core call, not 2.
        model->screenBuilt();
        QCOMPARE(int(f->core->calls.size()), coreCalls);
        if (coreCalls) {
            QVERIFY(f->core->calls[0].smart);
            QVERIFY(model->smartSelected()); // stored before the core answers
            coreAccepts ? f->core->accept(0) : f->core->refuse(0);
            settle();
        }
        QCOMPARE(f->stored().routingModeRaw, modeAfter);
        // After the answer the model and the store must agree, so neither may keep the optimistic
        // value after a refusal.
        QCOMPARE(model->smartSelected(), modeAfter == "smart_routing");
        QCOMPARE(snackBars.count(), 0);
        QCOMPARE(closes, 0);
    }

    // Completing stores `onboardingCompleted` and nothing else, and closes the screen once
    // however often the button is pressed while the page leaves.
    void completingStoresOnlyTheCompletion_data()
    {
        QTest::addColumn<int>("slide");
        QTest::newRow("skip on the first slide") << 0;
        QTest::newRow("primary on the third slide") << 2;
    }

    void completingStoresOnlyTheCompletion()
    {
        QFETCH(int, slide);
        open();
        model->screenBuilt();
        f->core->accept(0);
        settle();
        model->setCurrentIndex(slide);
        // Taken after the preselection has settled, so a later difference can only come from
        // completing. Changing a single field of the copy makes the full comparison below prove
        // that nothing else was written.
        AppSetting expected = f->stored();
        expected.onboardingCompleted = true;

        for (int press = 0; press < 2; ++press)
            slide == 0 ? model->skip() : model->primaryPressed();

        QCOMPARE(closes, 1);
        QCOMPARE(f->stored(), expected);
        QCOMPARE(f->stored().routingModeRaw, QStringLiteral("smart_routing"));
        // The one call is the preselection; completing does not ask the core again.
        QCOMPARE(int(f->core->calls.size()), 1);
    }

    void fullTunnelChoiceIsKeptThroughCompletion()
    {
        open();
        model->screenBuilt();
        f->core->accept(0);
        settle();
        model->setCurrentIndex(2);
        // Created after the preselection, so only changes caused by the card are counted.
        QSignalSpy modeChanged(model.get(), &OnboardingModel::routingModeChanged);

        // False chooses full tunnel. The selection is checked before accept(1), which shows that
        // the card changes without waiting for the core.
        model->chooseRoutingMode(false);
        QVERIFY(!model->smartSelected());
        QVERIFY(modeChanged.count() > 0);
        // Call 0 was the preselection and call 1 is the card, hence the index used from here on.
        QCOMPARE(int(f->core->calls.size()), 2);
        QVERIFY(!f->core->calls[1].smart);
        f->core->accept(1);
        settle();
        model->primaryPressed();

        QCOMPARE(f->stored().routingModeRaw, QStringLiteral("full_tunnel"));
        QVERIFY(f->stored().onboardingCompleted);
        QCOMPARE(closes, 1);
    }

    void refusedChoiceShowsASnackBarAndSelectsTheOldCard()
    {
        open(RoutingMode::smart);
        // Smart routing is already stored, so this makes no core call and the refused choice below
        // has index 0.
        model->screenBuilt();
        QSignalSpy snackBars(&SnackBarService::instance(), &SnackBarService::showSnackBar);

        model->chooseRoutingMode(false);
        QVERIFY(!model->smartSelected());
        f->core->refuse(0);
        settle();

        QVERIFY(model->smartSelected());
        QCOMPARE(f->stored().routingModeRaw, QStringLiteral("smart_routing"));
        QCOMPARE(snackBars.count(), 1);
        // The first argument of the signal is the text itself, already translated, so it is
        // compared with the translation and not with the key.
        QCOMPARE(snackBars.at(0).at(0).toString(), i18n(QStringLiteral("failed_to_update_routing_mode")));
    }
};

QTEST_MAIN(TestOnboardingModel)
#include "tst_onboarding_model.moc"
