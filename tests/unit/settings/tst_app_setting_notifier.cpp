/*
 * Checks how AppSettingNotifier builds its state, stores it, and takes a change back when the core
 * refuses it; the app directory wipe is tested here as well. Most tests build a Fixture, whose
 * deps() wires the notifier to FakeCore, then make a change and decide when and how the waiting
 * call ends. The results are read from the notifier's state, the stored record, the recorded log
 * lines and the title bar calls. Answers and start-up detection reach the notifier through the
 * event loop, so those checks use the QTRY macros, which keep it running while they wait.
 */
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "features/setting/app_directory_wipe.h"
#include "features/setting/app_setting_notifier.h"
#include "halvix/halvix_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QtTest>
#include <deque>

namespace {
// A core whose answers the test gives when it likes: each call waits on a promise of its own.
struct FakeCore {
    struct Call {
        QString name;
        bool value;
        std::shared_ptr<QPromise<Result<void>>> answer;
    };
    // In the order the calls were made, oldest at the front. An answered call is erased, so what
    // is left here is still waiting.
    std::deque<Call> pending;
    std::optional<Failure> blockAdsRefusal;
    QList<bool> blockAdsCalls;

    std::function<QFuture<Result<void>>(bool)> waiting(const QString& name)
    {
        // The callback keeps a raw pointer to this core, so the core must outlive the notifier.
        // Tests declare the Fixture before the notifier, which is therefore destroyed first.
        return [this, name](bool value) {
            auto promise = std::make_shared<QPromise<Result<void>>>();
            // The promise has to be started before it can report a result. One that is never
            // answered cancels its future when the last pointer to it goes.
            promise->start();
            pending.push_back({name, value, promise});
            return promise->future();
        };
    }

    // Answers the oldest (or the newest) waiting call of `name`; success when no failure is given.
    bool answer(const QString& name, std::optional<QString> failure = {}, bool newest = false)
    {
        auto matches = [&name](const Call& c) { return c.name == name; };
        auto it = newest ? std::find_if(pending.rbegin(), pending.rend(), matches).base() - 1
                         : std::find_if(pending.begin(), pending.end(), matches);
        if (pending.empty() || it == pending.end() || it->name != name)
            return false;
        if (failure)
            it->answer->addResult(Result<void>(std::unexpected(Failure{*failure, *failure})));
        else
            it->answer->addResult(Result<void>());
        // The result has to be added before this, because a finished promise ignores later
        // results. The entry is erased last, since the iterator is not valid after that.
        it->answer->finish();
        pending.erase(it);
        return true;
    }
};

class RecordingPrinter : public LogPrinter {
public:
    void print(const LogRecord& record) override { records.append(record); }
    bool has(LogLevel level, const QString& message) const
    {
        // Level and whole text must match; a line that merely contains the message does not count.
        return std::any_of(records.begin(), records.end(),
                           [&](const LogRecord& r) { return r.level == level && r.message == message; });
    }
    QList<LogRecord> records;
};

struct Fixture {
    TestEnvironment env;
    std::shared_ptr<RecordingPrinter> log = std::make_shared<RecordingPrinter>();
    std::shared_ptr<LocalStorageService> storage = std::make_shared<LocalStorageService>();
    FakeCore core;
    bool platformDark = false;
    QList<bool> titleBar;
    QString deviceLocale = QStringLiteral("fa_IR");

    Fixture()
    {
        // Set before the store opens, and new for each fixture, so the records hold no lines from
        // an earlier test.
        setRootLogPrinter(log);
        storage->init().waitForFinished();
    }

    // A test may take this set, replace one callback and build its own notifier from it. The
    // callbacks point back into the fixture, so it must stay in place while the notifier lives.
    AppSettingNotifier::Dependencies deps()
    {
        AppSettingNotifier::Dependencies d;
        d.storage = storage;
        d.setRoutingMode = core.waiting("routing");
        d.setBlockAdsEnabled = [this](bool enabled) -> Result<void> {
            core.blockAdsCalls.append(enabled);
            // Block ads is refused through this field and within the call itself; the other three
            // changes wait in core.pending.
            if (core.blockAdsRefusal)
                return std::unexpected(*core.blockAdsRefusal);
            return {};
        };
        d.setSplitTunnelingEnabled = core.waiting("split");
        d.updateTelemetryEvents = core.waiting("telemetry");
        d.deviceLocale = [this] { return deviceLocale; };
        d.platformIsDark = [this] { return platformDark; };
        d.applyTitleBarBrightness = [this](bool dark) { titleBar.append(dark); };
        return d;
    }

    std::unique_ptr<AppSettingNotifier> make() { return std::make_unique<AppSettingNotifier>(deps()); }

    // The values a field took at each change of the state.
    template <class F>
    static std::shared_ptr<QVariantList> track(AppSettingNotifier& n, F field)
    {
        auto seen = std::make_shared<QVariantList>();
        // The signal names no field, so a value is added at each change, even one that touched
        // another field. Changes made in the notifier's constructor come too early to be seen. The
        // notifier is also the context object, so the connection ends with it.
        QObject::connect(&n, &AppSettingNotifier::settingChanged, &n,
                         [&n, field, seen] { seen->append(QVariant::fromValue(field(n.state()))); });
        return seen;
    }
};

void storeSetting(LocalStorageService& storage, const std::function<void(AppSetting&)>& change)
{
    AppSetting s;
    // A record with an empty locale is treated as no record at all, so a usable locale is set
    // before the test's own change.
    s.locale = QStringLiteral("en_US");
    change(s);
    storage.updateAppSetting(s);
}

void touch(const QString& path)
{
    QFile file(path);
    // QVERIFY returns from this helper only: the test is marked as failed, but its body goes on.
    // The file stays empty, as its presence is all that matters.
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestAppSettingNotifier : public QObject {
    Q_OBJECT
private slots:
    void firstRunDefaults_data()
    {
        QTest::addColumn<bool>("markerFile");
        QTest::addColumn<QString>("environment");
        QTest::newRow("no marker file") << false << "prod";
        QTest::newRow("marker file") << true << "stage";
    }
    void firstRunDefaults()
    {
        QFETCH(bool, markerFile);
        QFETCH(QString, environment);
        Fixture f;
        // Not a supported locale itself, so the defaults must map it by language: es_MX becomes
        // es_ES, both in the state and in the store.
        f.deviceLocale = QStringLiteral("es_MX");
        if (markerFile)
            touch(f.env.appDirectory() + "/.orvet_env");

        auto n = f.make();
        const AppSetting& s = n->state();
        QCOMPARE(s.routingModeRaw, QString("full_tunnel"));
        QCOMPARE(s.themeMode, QString("system"));
        QCOMPARE(s.locale, QString("es_ES"));
        QVERIFY(s.showSplashScreen);
        QVERIFY(!s.telemetryConsent && !s.userLoggedIn && !s.blockAds && !s.isSplitTunnelingOn);
        // Holds for both rows: the marker file is not reflected yet, because detection waits for
        // the event loop to run.
        QCOMPARE(s.environment, QString("prod"));
        QCOMPARE(f.storage->getAppSetting()->locale, QString("es_ES"));
        // Exactly one call at start: the theme is "system" and the platform is not dark, which
        // gives false.
        QCOMPARE(f.titleBar, QList<bool>{false});

        // The environment follows the marker file shortly after the state is built.
        QTRY_VERIFY(f.log->has(LogLevel::Info, "Detected environment from file: " + environment));
        QCOMPARE(n->environment(), environment);
        QCOMPARE(f.storage->getAppSetting()->environment, environment);
    }

    void normalizeLocaleTag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "" << "en_US";
        QTest::newRow("blanks around") << " ru_RU " << "ru_RU";
        QTest::newRow("C") << "C" << "en_US";
        QTest::newRow("POSIX") << "POSIX" << "en_US";
        QTest::newRow("en_GB") << "en_GB" << "en_US";
        QTest::newRow("en-AU") << "en-AU" << "en_US";
        // For Chinese the script decides and not the region: hant gives zh_Hant, while TW without
        // a script gives zh_Hans.
        QTest::newRow("zh-hant script") << "zh-hant" << "zh_Hant";
        QTest::newRow("zh_TW region") << "zh_TW" << "zh_Hans";
        QTest::newRow("capital language") << "RU_RU" << "ru_RU";
        QTest::newRow("fr_CA") << "fr_CA" << "fr_FR";
        QTest::newRow("language only") << "ar" << "ar_EG";
        QTest::newRow("es_MX") << "es_MX" << "es_ES";
        // A supported region is kept as it is; only an unsupported one, such as es_MX above, falls
        // back to its language's default region.
        QTest::newRow("es_CU supported") << "es_CU" << "es_CU";
        QTest::newRow("unsupported language") << "pt_BR" << "en_US";
        QTest::newRow("en with encoding") << "en_US.UTF-8" << "en_US";
        QTest::newRow("de with encoding") << "de_DE.UTF-8" << "en_US";
        // With nothing before the underscore there is no language to match, so the region is
        // ignored and the default is used.
        QTest::newRow("no language") << "_IR" << "en_US";
    }
    void normalizeLocaleTag()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(AppSettingNotifier::normalizeLocaleTag(text), code);
    }

    void storedLocaleIsMappedOnce_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("state");
        QTest::newRow("hyphen rewritten") << "en-US" << "en_US";
        QTest::newRow("supported kept") << "fa_IR" << "fa_IR";
    }
    void storedLocaleIsMappedOnce()
    {
        QFETCH(QString, stored);
        QFETCH(QString, state);
        Fixture f;
        // blockAds differs from its default, so finding it true later shows that the stored record
        // was used and not replaced by first-run values.
        storeSetting(*f.storage, [&](AppSetting& s) {
            s.locale = stored;
            s.themeMode = "dark";
            s.blockAds = true;
        });
        auto n = f.make();
        auto changes = Fixture::track(*n, [](const AppSetting& s) { return s.locale; });
        QCOMPARE(n->locale(), state);
        QCOMPARE(f.storage->getAppSetting()->locale, state);
        QVERIFY(n->blockAds());
        // The stored theme reaches the title bar; the environment is not looked at again.
        QCOMPARE(f.titleBar, QList<bool>{true});
        // Gives the event loop time in which a late change or an environment detection would show
        // up. Both checks below expect that nothing happened.
        QTest::qWait(20);
        QVERIFY(changes->isEmpty());
        QVERIFY(!f.log->has(LogLevel::Info, "Detected environment from file: prod"));
    }

    void storedRecordWithoutLocaleIsReplacedInItsRow()
    {
        Fixture f;
        storeSetting(*f.storage, [](AppSetting& s) {
            s.locale.clear();
            s.blockAds = true;
        });
        // The empty locale makes this a first start: the device locale fa_IR is taken, and
        // blockAds goes back to false although the old record had it on.
        auto n = f.make();
        QCOMPARE(n->locale(), QString("fa_IR"));
        QVERIFY(!n->blockAds());
        // The row that is read back is the new first record, so the next start keeps it.
        QCOMPARE(f.storage->getAppSetting()->locale, QString("fa_IR"));
    }

    // A provider's token that an earlier version stored is wiped by the first write, made
    // at start; the rest of the record stays.
    void storedProviderTokenIsWiped()
    {
        Fixture f;
        storeSetting(*f.storage, [](AppSetting& s) {
            s.oAuthToken = QStringLiteral("header.payload.signature");
            s.email = QStringLiteral("ann@example.com");
            s.userLoggedIn = true;
        });
        auto n = f.make();
        // The notifier has only been built here, with no setter called, so the wipe belongs to the
        // start itself.
        QCOMPARE(n->state().oAuthToken, QString());
        const auto stored = f.storage->getAppSetting();
        QCOMPARE(stored->oAuthToken, QString());
        QCOMPARE(stored->email, QString("ann@example.com"));
        QVERIFY(stored->userLoggedIn);
    }

    void refusedChangesComeBack_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("routing") << "routing" << "Failed to set routing mode";
        QTest::newRow("block ads") << "blockAds" << "setBlockAdsEnabled failed: refused";
        QTest::newRow("split tunnelling") << "split" << "setSplitTunnelingEnabled failed: refused";
        QTest::newRow("telemetry") << "telemetry" << "updateTelemetryEvents failed: refused";
    }
    void refusedChangesComeBack()
    {
        QFETCH(QString, which);
        QFETCH(QString, logLine);
        Fixture f;
        auto n = f.make();
        // The fields are of different types, a string for routing and bools for the rest. As
        // variants they can share the checks at the end.
        QVariant before;
        std::shared_ptr<QVariantList> seen;
        if (which == "routing") {
            seen = Fixture::track(*n, [](const AppSetting& s) { return s.routingModeRaw; });
            before = n->routingModeRaw();
            QFuture<Result<void>> answer = n->setRoutingMode(RoutingMode::smart);
            // No event loop has run and the core has not answered, so the new mode is applied
            // within the call.
            QCOMPARE(n->routingModeRaw(), QString("smart_routing"));
            QVERIFY(f.core.answer("routing", QString("refused")));
            QTRY_VERIFY(answer.isFinished());
            // The future itself finishes normally; the refusal is carried inside the Result, which
            // then tests false and holds the error.
            QVERIFY(!answer.result());
            QCOMPARE(answer.result().error().error, QString("refused"));
            QVERIFY(f.log->has(LogLevel::Info, "Setting routing mode to: smart_routing"));
        } else if (which == "blockAds") {
            f.core.blockAdsRefusal = Failure{"refused", "refused"};
            seen = Fixture::track(*n, [](const AppSetting& s) { return s.blockAds; });
            before = n->blockAds();
            // There is no call to answer in this branch, as the refusal was set up beforehand and
            // comes back at once.
            n->setBlockAds(true);
            QCOMPARE(f.core.blockAdsCalls, QList<bool>{true});
        } else if (which == "split") {
            seen = Fixture::track(*n, [](const AppSetting& s) { return s.isSplitTunnelingOn; });
            before = n->isSplitTunnelingOn();
            QFuture<void> done = n->setSplitTunnelingEnabled(true);
            QVERIFY(n->isSplitTunnelingOn());
            QVERIFY(f.core.answer("split", QString("refused")));
            QTRY_VERIFY(done.isFinished());
            QVERIFY(f.log->has(LogLevel::Info, "Setting split tunneling: true"));
        } else {
            seen = Fixture::track(*n, [](const AppSetting& s) { return s.telemetryConsent; });
            before = n->telemetryConsent();
            n->updateAnonymousDataConsent(true);
            QVERIFY(n->telemetryConsent());
            QVERIFY(f.core.answer("telemetry", QString("refused")));
        }
        // The new value was the state (and stored) before the core answered; then it came back.
        QTRY_COMPARE(seen->size(), 2);
        QVERIFY(seen->at(0) != before);
        QCOMPARE(seen->at(1), before);
        QVERIFY2(f.log->has(LogLevel::Error, logLine), qPrintable(logLine));
        // Compares the whole record, so the store must have been taken back along with the state
        // and no other field may differ.
        QCOMPARE(*f.storage->getAppSetting(), n->state());
    }

    void routingRefusedBeforeTheCoreIsReady()
    {
        Fixture f;
        AppSettingNotifier::Dependencies d = f.deps();
        // The program's facade, with no bridge that finished its set-up.
        auto facade = std::make_shared<HalvixService>();
        // The callback shares ownership of the facade, which therefore lives as long as the
        // notifier can call it.
        d.setRoutingMode = [facade](bool smart) { return facade->setRoutingMode(smart); };
        AppSettingNotifier n(d);
        auto seen = Fixture::track(n, [](const AppSetting& s) { return s.routingModeRaw; });

        QFuture<Result<void>> answer = n.setRoutingMode(RoutingMode::smart);
        QTRY_VERIFY(answer.isFinished());
        QVERIFY(!answer.result());
        // A refusal from the real facade takes the same path as one from the fake core: the change
        // shows first and is then taken back.
        QCOMPARE(*seen, (QVariantList{"smart_routing", "full_tunnel"}));
        QCOMPARE(f.storage->getAppSetting()->routingModeRaw, QString("full_tunnel"));
    }

    void interleavedRoutingCalls()
    {
        Fixture f;
        auto n = f.make();
        // The mode starts as full_tunnel. The first call moves it to smart_routing, so that is the
        // value the second call must return to. Going back to full_tunnel would undo the first
        // call, which is still waiting.
        QFuture<Result<void>> first = n->setRoutingMode(RoutingMode::smart);
        QFuture<Result<void>> second = n->setRoutingMode(RoutingMode::full);
        // Changed while both routing calls wait. Restoring a copy of the whole record on refusal
        // would lose it, which the blockAds check at the end would catch.
        n->setBlockAds(true);
        QCOMPARE(n->routingModeRaw(), QString("full_tunnel"));

        // The later call is refused first: its field goes back to what it was before that
        // call, and nothing else in the record changes; the earlier call then succeeds.
        QVERIFY(f.core.answer("routing", QString("refused"), true));
        QTRY_VERIFY(second.isFinished());
        QCOMPARE(n->routingModeRaw(), QString("smart_routing"));
        QVERIFY(f.core.answer("routing"));
        QTRY_VERIFY(first.isFinished());
        QVERIFY(first.result());
        QVERIFY(!second.result());
        QCOMPARE(n->routingModeRaw(), QString("smart_routing"));
        QVERIFY(n->blockAds());
        QCOMPARE(f.storage->getAppSetting()->routingModeRaw, QString("smart_routing"));
    }

    void telemetryMarkerFile()
    {
        Fixture f;
        auto n = f.make();
        const QString marker = f.env.appDirectory() + "/.telemetry_enabled";

        n->updateAnonymousDataConsent(true);
        QVERIFY(f.core.answer("telemetry"));
        // The marker file is written after the core has accepted, so the test waits for the file
        // and not just for the state.
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(n->telemetryConsent());
        QVERIFY(f.log->has(LogLevel::Info, "Telemetry consent updated: true"));

        // A refused withdrawal leaves the consent and the marker as they were.
        n->updateAnonymousDataConsent(false);
        QVERIFY(f.core.answer("telemetry", QString("refused")));
        // The consent turns false at once and comes back with the refusal, so the check has to
        // wait for it.
        QTRY_VERIFY(n->telemetryConsent());
        QVERIFY(QFile::exists(marker));

        n->updateAnonymousDataConsent(false);
        QVERIFY(f.core.answer("telemetry"));
        // Only an accepted withdrawal removes the marker file.
        QTRY_VERIFY(!QFile::exists(marker));
        QVERIFY(!n->telemetryConsent());
    }

    void setEnvironmentWipesTheAppDirectory_data()
    {
        QTest::addColumn<bool>("stage");
        QTest::newRow("stage") << true;
        QTest::newRow("prod") << false;
    }
    void setEnvironmentWipesTheAppDirectory()
    {
        QFETCH(bool, stage);
        Fixture f;
        auto n = f.make();
        const QString dir = f.env.appDirectory();
        // Both marker files exist in both rows, so the wipe has something to remove whichever
        // environment is chosen.
        touch(dir + "/.telemetry_enabled");
        touch(dir + "/.orvet_env");
        // Confirms that the open store really lies inside the directory; otherwise its absence
        // after the wipe would prove nothing.
        QVERIFY(QDir(dir + "/objectbox-db").exists());
        // A link out of the directory is removed; what it points at is not.
        QTemporaryDir outside;
        touch(outside.path() + "/keep");
        QVERIFY(QFile::link(outside.path(), dir + "/outside"));

        n->setEnvironment(stage);
        QCOMPARE(n->environment(), stage ? QString("stage") : QString("prod"));
        QVERIFY(QDir(dir).exists());
        QVERIFY(!QFile::exists(dir + "/.telemetry_enabled"));
        QVERIFY(!QDir(dir + "/objectbox-db").exists());
        // Asks about the link itself. QFile::exists would follow it to the target, which is still
        // there.
        QVERIFY(!QFileInfo(dir + "/outside").isSymLink());
        QVERIFY(QFile::exists(outside.path() + "/keep"));
        // The wipe removes the marker in both rows. For stage it must be written again afterwards,
        // so that the next start detects stage; for prod its absence is the setting.
        QCOMPARE(QFile::exists(dir + "/.orvet_env"), stage);
    }

    void wipeRefusesOtherPaths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another directory") << "other";
        QTest::newRow("the data home itself") << "parent";
        QTest::newRow("a relative path") << "relative";
        QTest::newRow("app directory is a link") << "link";
    }
    void wipeRefusesOtherPaths()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        QTemporaryDir victim;
        touch(victim.path() + "/precious");
        // The parent directory must exist, or the link row could not create its link and the
        // parent row would name a directory that is not there.
        QVERIFY(QDir().mkpath(env.dataHome()));

        QString path;
        if (kind == "other") {
            path = victim.path();
        } else if (kind == "parent") {
            path = env.dataHome();
        } else if (kind == "relative") {
            path = QStringLiteral("org.vintorra.halvix");
        } else {
            // Here the path is the expected one, but it leads to the victim directory. A check of
            // the path text alone would accept it and delete files elsewhere.
            QVERIFY(QFile::link(victim.path(), env.appDirectory()));
            path = env.appDirectory();
        }
        // The refusal is reported through the return value, and the victim's file must still be
        // there in each row.
        QVERIFY(!AppDirectoryWipe::removeAppDirectory(path));
        QVERIFY(QFile::exists(victim.path() + "/precious"));
    }

    void titleBarFollowsTheThemeMode()
    {
        Fixture f;
        auto n = f.make();
        // Drops the call made while the notifier was built, leaving only those from the steps
        // below.
        f.titleBar.clear();

        n->setThemeMode("dark");
        n->setThemeMode("light");
        n->setThemeMode("system");
        // Changing the platform value tells the notifier nothing; it is read again when the sync
        // below is called.
        f.platformDark = true;
        n->syncDesktopBrightnessFromCurrentTheme();
        // In order: dark gives true, light gives false, system on a light platform gives false,
        // and the sync after the platform turned dark gives true.
        QCOMPARE(f.titleBar, (QList<bool>{true, false, false, true}));
        QCOMPARE(f.storage->getAppSetting()->themeMode, QString("system"));

        // A window system that refuses is logged and changes nothing else.
        AppSettingNotifier::Dependencies d = f.deps();
        d.applyTitleBarBrightness = [](bool) { throw std::runtime_error("no display"); };
        // The title bar is also set during construction, so the exception must be caught there too
        // and not only in setThemeMode.
        AppSettingNotifier failing(d);
        failing.setThemeMode("dark");
        QCOMPARE(failing.themeMode(), QString("dark"));
        QVERIFY(f.log->has(LogLevel::Error, "Failed to set desktop toolbar brightness: no display"));
    }
};

// Runs each private slot as a test, once per row where a matching _data slot exists. The include
// after it is needed because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestAppSettingNotifier)
#include "tst_app_setting_notifier.moc"
