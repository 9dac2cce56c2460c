// The excluded applications and websites: every change goes to the core first and reaches
// the set and the store only when the core accepts it; the icons, the search text and the
// website input.
#include "core/common/app_assets.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/db/store_error.h"
#include "core/services/local_storage/local_storage_service.h"
#include "features/split_tunneling/app_icons.h"
#include "features/split_tunneling/apps_data_notifier.h"
#include "features/split_tunneling/domain_input.h"
#include "features/split_tunneling/split_tunneling_page_models.h"
#include "features/split_tunneling/search_query.h"
#include "features/split_tunneling/split_tunneling_apps.h"
#include "features/split_tunneling/split_tunneling_websites.h"
#include "support/test_support.h"
#include "unit/router/log_recorder.h"

#include <QAbstractItemModelTester>
#include <QPromise>
#include <QtTest>
#include <memory>

namespace {
// Drives the excluded apps and websites through a real local store and a scripted core, and checks
// the calls sent, the state held and the rows stored. A Fixture joins the two: its services()
// gives the holders callbacks that save to the store and pass core changes to FakeCore, which
// notes each one as a CoreCall. A test starts an operation, lets settle() run the event loop until
// the future ends, then compares the holder's state with the store. The order of setup matters:
// what a test needs in place is toggled or saved before it switches on refusals, failing saves or
// signal spies. The remaining tests check icon lookup, search text, domain parsing and the list
// models, mostly without a core.
struct CoreCall {
    QString kind; // "add", "remove", "addAll", "removeAll"
    QString filterType;
    QStringList values;
};

// The core's side: records each call and answers it when the test says so (or at once).
struct FakeCore {
    QList<CoreCall> calls;
    // Promises not yet answered, in the order of their calls, filled only while answerAtOnce is
    // false. Holding them here keeps the futures open, because a QPromise destroyed before it
    // finishes cancels its future.
    QList<std::shared_ptr<QPromise<Result<void>>>> pending;
    bool answerAtOnce = true;
    // Once set, each immediate answer carries this failure until the test clears it. Answers given
    // later through reply() ignore it and always succeed.
    std::optional<Failure> refuse;

    // Notes the call before answering, so refused calls count in calls too. In the immediate case
    // the promise is finished before it goes out of scope, and the returned future keeps the
    // result alive through their shared state.
    QFuture<Result<void>> answer(CoreCall call)
    {
        calls.append(call);
        auto promise = std::make_shared<QPromise<Result<void>>>();
        promise->start();
        if (answerAtOnce) {
            promise->addResult(refuse ? Result<void>(std::unexpected(*refuse)) : Result<void>());
            promise->finish();
        } else {
            pending.append(promise);
        }
        return promise->future();
    }
    // Accepts one waiting call. It works on a single promise, so a test can choose the order of
    // the answers, and it may be used only once for each promise since it finishes it.
    static void reply(const std::shared_ptr<QPromise<Result<void>>>& p)
    {
        p->addResult(Result<void>());
        p->finish();
    }
};

// Sets only the id and the name. The enabled flag and the icon fields keep their defaults, so a
// test that needs them fills them in itself.
AppData app(const QString& id, const QString& name)
{
    AppData a;
    a.bundleId = id;
    a.name = name;
    return a;
}

// Sorted, so that comparisons don't depend on the order of the list. Repeated ids are kept, so an
// app held twice would still make a comparison fail.
QStringList idsOf(const QList<AppData>& apps)
{
    QStringList ids;
    for (const AppData& a : apps)
        ids << a.bundleId;
    ids.sort();
    return ids;
}

QStringList domainsOf(const QList<Website>& sites)
{
    QStringList d;
    for (const Website& w : sites)
        d << w.domain;
    d.sort();
    return d;
}

// The members are built in this order and destroyed in reverse, so the environment is there before
// the store opens and outlasts it. The callbacks capture this, so a Fixture must stay in place and
// outlive the holders built from it; the tests declare it first for that reason.
struct Fixture {
    TestEnvironment env;
    std::shared_ptr<LocalStorageService> store = std::make_shared<LocalStorageService>();
    FakeCore core;
    QList<AppData> installed;

    // Opening the store is asynchronous. Waiting here means the first read or save of a test meets
    // a store whose init has finished.
    Fixture() { store->init().waitForFinished(); }

    // Builds a new set of callbacks over the same store and core at each call. A test can
    // therefore replace one member, such as a save or the app list, and leave the others working
    // as they are.
    SplitTunnelingServices services()
    {
        SplitTunnelingServices s;
        s.enabledApps = [this] { return store->getEnabledApps(); };
        s.saveApps = [this](const QList<AppData>& a) { return store->saveApps(a); };
        s.enabledWebsites = [this] { return store->getEnabledWebsites(); };
        s.saveWebsites = [this](const QList<Website>& w) { return store->saveWebsites(w); };
        // The single value is wrapped in a list, so that single and bulk changes are recorded in
        // the same shape and can be compared through values.
        s.changeItem = [this](SplitTunnelAction action, const QString& type, const QString& value) {
            return core.answer({action == SplitTunnelAction::add ? "add" : "remove", type, {value}});
        };
        s.addAll = [this](const QString& type, const QStringList& v) { return core.answer({"addAll", type, v}); };
        s.removeAll = [this](const QString& type, const QStringList& v) { return core.answer({"removeAll", type, v}); };
        return s;
    }
    // The installed apps are handed over as a callback and not as a list, so the holder sees what
    // installed contains when it asks.
    std::unique_ptr<SplitTunnelingApps> apps()
    {
        return std::make_unique<SplitTunnelingApps>(services(), [this] { return installed; });
    }
};

// Runs the event loop until the future ends, which lets queued continuations in the holders go on.
// It checks only that the future finished, not what it holds, so the tests look at state, store
// and logs afterwards. On a timeout the macro records the failure and returns from this helper
// alone.
template <class F>
void settle(F&& future)
{
    QTRY_VERIFY(future.isFinished());
}
} // namespace

// Each private slot is one test, run once for each row when a slot of the same name with _data
// exists. Tests share no Fixture, so what one of them excludes can't reach another.
class TestSplitTunneling : public QObject {
    Q_OBJECT
private slots:
    // Loaded once before the tests, because several of them compare the translated text itself,
    // such as "Invalid domain: word".
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }

    // Both toggles pass an equal, freshly built AppData, so the direction can only come from what
    // the holder already has: an unknown id is added, a known one is removed.
    void togglingTwiceAddsThenRemoves()
    {
        Fixture f;
        auto holder = f.apps();
        settle(holder->toggleApp(app("org.example.Editor", "Editor")));
        QCOMPARE(idsOf(holder->state()), QStringList{"org.example.Editor"});
        // The helper app() never sets this flag, so the test states it as a rule of the holder
        // that whatever sits in its state is enabled.
        QVERIFY(holder->state().first().isEnabled);
        QCOMPARE(idsOf(f.store->getEnabledApps()), QStringList{"org.example.Editor"});
        settle(holder->toggleApp(app("org.example.Editor", "Editor")));
        QVERIFY(holder->state().isEmpty());
        QVERIFY(f.store->getEnabledApps().isEmpty());
        QCOMPARE(f.core.calls.size(), 2);
        QCOMPARE(f.core.calls[0].kind, QStringLiteral("add"));
        QCOMPARE(f.core.calls[0].filterType, QStringLiteral("packageName"));
        QCOMPARE(f.core.calls[1].kind, QStringLiteral("remove"));
    }

    // Each row names one operation and the log line it must leave. The names are matched by the if
    // chain in the test, where any name not listed there runs deselectAllApps().
    void refusedChangesLeaveEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("toggle add") << "toggle" << "Failed to add item: refused";
        QTest::newRow("toggle remove") << "untoggle" << "Failed to remove item: refused";
        QTest::newRow("select all") << "selectAll" << "Failed to add apps: refused";
        QTest::newRow("deselect all") << "deselectAll" << "Failed to remove apps: refused";
    }
    void refusedChangesLeaveEverythingAsItWas()
    {
        QFETCH(QString, operation);
        QFETCH(QString, logLine);
        Fixture f;
        f.installed = {app("a", "A"), app("b", "B")};
        auto holder = f.apps();
        // This must come before the refusal is set. With "b" excluded and "a" not, each of the
        // four operations has something to send: "a" can be added, "b" removed, select all has "a"
        // left and deselect all has "b". An operation with nothing to send would never meet the
        // refusal.
        settle(holder->toggleApp(app("b", "B")));
        f.core.refuse = Failure{"refused", "refused"};
        auto logs = recordLogs();
        if (operation == "toggle")
            settle(holder->toggleApp(app("a", "A")));
        else if (operation == "untoggle")
            settle(holder->toggleApp(app("b", "B")));
        else if (operation == "selectAll")
            settle(holder->selectAllApps());
        else
            settle(holder->deselectAllApps());
        QVERIFY2(logs->contains(logLine), qPrintable(logs->lines.join('\n')));
        QCOMPARE(idsOf(holder->state()), QStringList{"b"});
        QCOMPARE(idsOf(f.store->getEnabledApps()), QStringList{"b"});
    }

    // Bulk operations send the difference between the wanted set and the current one. With "a" and
    // "b" installed and "a" excluded, select all sends just "b"; a second select all has no
    // difference and makes no call.
    void bulkChangesSendOnlyWhatChanges()
    {
        Fixture f;
        f.installed = {app("a", "A"), app("b", "B")};
        auto holder = f.apps();
        settle(holder->deselectAllApps()); // empty set: nothing to send
        QVERIFY(f.core.calls.isEmpty());
        settle(holder->toggleApp(app("a", "A")));
        settle(holder->selectAllApps());
        QCOMPARE(f.core.calls.last().kind, QStringLiteral("addAll"));
        QCOMPARE(f.core.calls.last().values, QStringList{"b"});
        const int before = int(f.core.calls.size());
        settle(holder->selectAllApps()); // everything is already excluded
        QCOMPARE(f.core.calls.size(), before);
        settle(holder->deselectAllApps());
        QCOMPARE(f.core.calls.last().kind, QStringLiteral("removeAll"));
        QVERIFY(holder->state().isEmpty());
        QVERIFY(f.store->getEnabledApps().isEmpty());
    }

    // Two toggles whose answers come in reverse order: both apply, and the store ends equal
    // to the state.
    void overlappingTogglesLeaveTheStoreEqualToTheState()
    {
        Fixture f;
        auto holder = f.apps();
        f.core.answerAtOnce = false;
        auto first = holder->toggleApp(app("a", "A"));
        auto second = holder->toggleApp(app("b", "B"));
        // Both calls are already waiting, which shows that the second toggle doesn't hold back its
        // call until the first is answered. The replies below can therefore arrive in the wrong
        // order.
        QCOMPARE(f.core.pending.size(), 2);
        FakeCore::reply(f.core.pending[1]);
        FakeCore::reply(f.core.pending[0]);
        settle(first);
        settle(second);
        // The outer parentheses are needed: without them the preprocessor would take the comma
        // inside the braces as a separator between macro arguments.
        QCOMPARE(idsOf(holder->state()), (QStringList{"a", "b"}));
        QCOMPARE(idsOf(f.store->getEnabledApps()), (QStringList{"a", "b"}));
    }

    // Websites go to the core one at a time, each new domain as its own "add" call, while a
    // repeated, present or absent domain costs no call. The call count therefore tells which
    // entries got through.
    void websites()
    {
        Fixture f;
        SplitTunnelingWebsites holder(f.services());
        settle(holder.addWebsites({Website{0, "example.com"}, Website{0, "example.com"}, Website{0, "bbc.co.uk"}}));
        QCOMPARE(domainsOf(holder.state()), (QStringList{"bbc.co.uk", "example.com"}));
        QCOMPARE(f.core.calls.size(), 2); // the repeated domain was added once
        QCOMPARE(f.core.calls[0].filterType, QStringLiteral("domain"));
        settle(holder.addWebsites({Website{0, "example.com"}})); // already there: no call
        settle(holder.removeWebsite(Website{0, "absent.org"}));  // not there: no call
        QCOMPARE(f.core.calls.size(), 2);
        settle(holder.removeWebsite(Website{0, "example.com"}));
        QCOMPARE(domainsOf(holder.state()), QStringList{"bbc.co.uk"});
        QCOMPARE(domainsOf(f.store->getEnabledWebsites()), QStringList{"bbc.co.uk"});

        // A refused domain is logged; the next one still goes to the core.
        f.core.refuse = Failure{"no", "no"};
        auto logs = recordLogs();
        settle(holder.addWebsites({Website{0, "x.org"}, Website{0, "y.org"}}));
        // Two adds and one removal came before, and the two refused domains make five. A count of
        // four would mean that the first refusal had stopped the list.
        QCOMPARE(f.core.calls.size(), 5);
        QVERIFY(logs->contains(QStringLiteral("Failed to add domain: no")));
        QCOMPARE(domainsOf(holder.state()), QStringList{"bbc.co.uk"});
    }

    // A save that fails (a full disk, say) is logged and shown in a snack bar, and the list
    // goes back to what is stored: nothing shows as excluded that is not stored.
    void failedSavesAreToldAndTheListGoesBack()
    {
        Fixture f;
        // The save callbacks below capture this by reference, so flipping it later makes saves
        // fail in holders that were built while it was false.
        bool failSaves = false;
        // The exception is stored in the future and is not thrown by the call, so it reaches the
        // holder only when the outcome of the save is taken from the future.
        const auto diskFull = [] {
            return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(
                StoreError("cannot commit transaction: No space left on device", StoreOpenFault::diskFull)));
        };
        SplitTunnelingServices s = f.services();
        s.saveWebsites = [&](const QList<Website>& w) { return failSaves ? diskFull() : f.store->saveWebsites(w); };
        s.saveApps = [&](const QList<AppData>& a) { return failSaves ? diskFull() : f.store->saveApps(a); };
        SplitTunnelingWebsites websites(s);
        SplitTunnelingApps apps(s, [&f] { return f.installed; });
        // One website and one app are stored while saves still work. They are what the lists must
        // go back to later, and they account for the first two of the four core calls counted
        // below.
        settle(websites.addWebsites({Website{0, "kept.org"}}));
        settle(apps.toggleApp(app("org.example.Editor", "Editor")));

        failSaves = true;
        auto logs = recordLogs();
        // Created after the successful saves, so the spy counts only messages from the failing
        // part.
        QSignalSpy shown(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        settle(websites.addWebsites({Website{0, "a.org"}, Website{0, "b.org"}}));
        QCOMPARE(f.core.calls.size(), 4); // the second website still went to the core
        settle(websites.removeWebsite(Website{0, "kept.org"}));
        // The core accepted the removal, but the save failed, so "kept.org" is back in the list.
        // "a.org" and "b.org" are gone for the same reason: neither was stored.
        QCOMPARE(domainsOf(websites.state()), QStringList{"kept.org"});
        settle(apps.toggleApp(app("org.example.Viewer", "Viewer")));
        // Gives select all an app that is not excluded yet. With no installed app there would be
        // nothing to add, so no save would be tried and the count of failures below would fall
        // short.
        f.installed = {app("org.example.Tool", "Tool")};
        settle(apps.selectAllApps());
        settle(apps.deselectAllApps());
        QCOMPARE(idsOf(apps.state()), QStringList{"org.example.Editor"});

        // One failure for each attempted save: "a.org", "b.org" and the removal of "kept.org"
        // here, then the Viewer toggle, select all and deselect all for the apps. Together they
        // give the six snack bars.
        QCOMPARE(logs->lines.filter("Could not store the excluded websites").size(), 3);
        QCOMPARE(logs->lines.filter("Could not store the excluded apps").size(), 3);
        QVERIFY(logs->contains("No space left on device"));
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown.first().first().toString(), i18n("storage_save_failed"));
    }

    // The cache is keyed by app id alone. A key with an empty id yields nothing and leaves nothing
    // behind even when it brings bytes, and an empty byte array counts as no icon, not as an icon
    // of length zero.
    void iconBytes()
    {
        AppIconCache cache;
        AppIconKey noId{QString(), "p", "a", QByteArray("x")};
        QCOMPARE(appIconBytes(cache, noId), std::optional<QByteArray>());
        QCOMPARE(cache.get(QString()), std::optional<QByteArray>());
        QCOMPARE(appIconBytes(cache, AppIconKey{"id", "", "", QByteArray("png")}), std::optional(QByteArray("png")));
        // A second key of the same app without bytes finds the cached ones.
        QCOMPARE(appIconBytes(cache, AppIconKey{"id", "other", "", std::nullopt}), std::optional(QByteArray("png")));
        QCOMPARE(appIconBytes(cache, AppIconKey{"id2", "", "", QByteArray()}), std::optional<QByteArray>());
    }

    // The excluded apps come from the store without their icons: a row's icon is read from
    // the store when the row asks for its source, once, and toggling another app keeps the
    // icons that were never read.
    void storedIconsAreReadWhenShownAndKeptBySaves()
    {
        Fixture f;
        const QByteArray editorIcon(2500, 'e');
        // Written straight to the store, before a holder exists, so that the holder created next
        // has to load these apps as it would after a restart.
        f.store->saveApps({AppData{.name = "Editor", .bundleId = "org.example.Editor", .iconBytes = editorIcon,
                                   .iconPath = "/usr/share/icons/editor.png", .isEnabled = true},
                           AppData{.name = "Mail", .bundleId = "org.example.Mail", .iconBytes = QByteArray("m"), .isEnabled = true}})
            .waitForFinished();
        auto holder = f.apps();
        QCOMPARE(holder->state().size(), 2);
        QVERIFY(!holder->state().first().iconBytes);

        QList<int64_t> reads;
        // The reader notes each row id it is asked for, which makes reads from the store
        // countable. The cache calls it only for an icon it doesn't hold yet.
        AppIconCache cache([&](int64_t row) {
            reads << row;
            return f.store->getAppIcon(row);
        });
        const AppData editor = holder->state().first();
        // The first request reads the icon by its row id and caches it; the second is answered
        // from the cache. That is why reads holds the id only once.
        QCOMPARE(AppIcons::sourceFor(cache, editor), "image://appicon/bytes/org.example.Editor");
        QCOMPARE(AppIcons::sourceFor(cache, editor), "image://appicon/bytes/org.example.Editor");
        QCOMPARE(reads, QList<int64_t>{editor.id});
        QCOMPARE(cache.get("org.example.Editor"), std::optional(editorIcon));
        // A row without a stored icon asks nothing of the store.
        AppData bare = editor;
        // The new id misses the cache, and with iconInStore false the reader is not asked either.
        // What is left is the icon path copied from the editor, so the source becomes a file link.
        bare.bundleId = "org.example.Bare";
        bare.iconInStore = false;
        QCOMPARE(AppIcons::sourceFor(cache, bare), "image://appicon/file/%2Fusr%2Fshare%2Ficons%2Feditor.png");
        QCOMPARE(reads.size(), 1);

        AppData viewer = app("org.example.Viewer", "Viewer");
        viewer.iconBytes = QByteArray("v");
        // This saves the whole list, in which Editor and Mail carry no icon bytes. The save must
        // take missing bytes as "keep what is stored"; taken as "no icon", they would wipe both.
        settle(holder->toggleApp(viewer));
        QList<QByteArray> icons;
        // An icon lost in the save would appear as "absent" here. Mail is the telling case,
        // because its icon was never read through the cache.
        for (const AppData& a : f.store->getEnabledApps())
            icons << f.store->getAppIcon(a.id).value_or("absent");
        QCOMPARE(icons, (QList<QByteArray>{editorIcon, "m", "v"}));
    }

    // Icon bytes win over a path. A path is percent-encoded as one segment, so "/" becomes %2F and
    // a space %20, which keeps its slashes apart from those of the link. An .icns file gives no
    // source, whatever the case of its extension.
    void iconSources_data()
    {
        QTest::addColumn<QString>("iconPath");
        QTest::addColumn<bool>("hasBytes");
        QTest::addColumn<QString>("source");
        QTest::newRow("bytes") << "/x.png" << true << "image://appicon/bytes/org.example.A";
        QTest::newRow("file") << "/usr/share/icons/a b.png" << false << "image://appicon/file/%2Fusr%2Fshare%2Ficons%2Fa%20b.png";
        QTest::newRow("icns in capitals") << "/A.ICNS" << false << "";
        QTest::newRow("nothing") << "" << false << "";
    }
    void iconSources()
    {
        QFETCH(QString, iconPath);
        QFETCH(bool, hasBytes);
        QFETCH(QString, source);
        AppIconCache cache;
        AppData a = app("org.example.A", "A");
        a.iconPath = iconPath;
        if (hasBytes)
            a.iconBytes = QByteArray("png");
        QCOMPARE(AppIcons::sourceFor(cache, a), source);
    }

    // Icon files are read only from the icon folders, links resolved, and only as images.
    void iconFilesStayInsideTheIconFolders()
    {
        TestEnvironment env;
        QDir(env.home()).mkpath("icons");
        QDir(env.home()).mkpath("elsewhere");
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(env.home() + "/icons/ok.png"));
        QVERIFY(image.save(env.home() + "/elsewhere/secret.png"));
        // The link lies inside the permitted folder while its target lies outside, so a check of
        // the path as written would let it through. Only the resolved path tells them apart.
        QVERIFY(QFile::link(env.home() + "/elsewhere/secret.png", env.home() + "/icons/link.png"));
        // Has the right extension but plain text inside, so it is the content that must decide
        // whether a file is an image.
        QFile text(env.home() + "/icons/fake.png");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not an image");
        text.close();
        // The root is given in canonical form because files are compared after their links are
        // resolved. If the home folder were itself reached through a link, an unresolved root
        // would match none of its own files.
        const QStringList roots{QFileInfo(env.home() + "/icons").canonicalFilePath()};
        const QSize size(24, 24);
        QVERIFY(!AppIcons::readIconFile(env.home() + "/icons/ok.png", roots, size).isNull());
        QVERIFY(AppIcons::readIconFile(env.home() + "/elsewhere/secret.png", roots, size).isNull());
        QVERIFY(AppIcons::readIconFile(env.home() + "/icons/link.png", roots, size).isNull());
        QVERIFY(AppIcons::readIconFile(env.home() + "/icons/../elsewhere/secret.png", roots, size).isNull());
        QVERIFY(AppIcons::readIconFile(env.home() + "/icons/fake.png", roots, size).isNull());
        QVERIFY(AppIcons::readIconFile(env.home() + "/icons/ok.png", roots, size, 10).isNull()); // over the cap
    }

    // All SearchQuery objects share one text, which lives as long as at least one of them does.
    // Here "mail" outlasts the first object because the second is still alive, and is gone once
    // the second leaves its block.
    void searchTextStartsEmptyOnceNoListWatchesIt()
    {
        auto first = std::make_unique<SearchQuery>();
        first->setText("mail");
        {
            SearchQuery second;
            QCOMPARE(second.text(), QStringLiteral("mail"));
            first.reset();
            QCOMPARE(second.text(), QStringLiteral("mail"));
        }
        SearchQuery next;
        QCOMPARE(next.text(), QString());
        // The text may stand anywhere in the name, and case is ignored.
        QVERIFY(SearchQuery::matches("Thunderbird Mail", "MAIL"));
        QVERIFY(!SearchQuery::matches("Editor", "mail"));
    }

    // The field is cleared when every entry is accepted and keeps just the invalid ones when there
    // are some. When nothing was added and nothing was invalid, as with blanks, commas alone or a
    // domain already present, it stays exactly as typed.
    void domainInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("blanks") << "   " << QStringList() << QStringList{"Please enter a URL or domain."} << "   ";
        // Scheme, path and sub-domain are dropped, leaving the registrable domain:
        // "news.example.com" becomes "example.com". The next row keeps three labels because
        // "co.uk" is itself a public suffix.
        QTest::newRow("one domain") << "https://news.example.com/path" << QStringList{"example.com"} << QStringList()
                                    << "";
        QTest::newRow("multi-label suffix") << "news.bbc.co.uk" << QStringList{"bbc.co.uk"} << QStringList() << "";
        // The parser doesn't merge repeats within one input. That is left to addWebsites(), which
        // sends a repeated domain to the core once.
        QTest::newRow("same domain twice") << "a.example.org, example.org" << QStringList{"example.org", "example.org"}
                                           << QStringList() << "";
        QTest::newRow("one valid, one word") << "example.org, word" << QStringList{"example.org"}
                                             << QStringList{"Invalid domain: word"} << "word";
        QTest::newRow("already added") << "kept.com" << QStringList() << QStringList{"kept.com already added"}
                                       << "kept.com";
        QTest::newRow("commas only") << ", ,," << QStringList() << QStringList() << ", ,,";
        // An address must not be shortened like a name, which would cut off its leading numbers.
        QTest::newRow("ipv4 kept whole") << "192.168.1.10" << QStringList{"192.168.1.10"} << QStringList() << "";
        QTest::newRow("list of several") << "a.com,b.net , c.org" << QStringList{"a.com", "b.net", "c.org"}
                                         << QStringList() << "";
        // The good entries go in; the bad ones are named and stay for the user to correct.
        QTest::newRow("mixed list")
            << "news.ycombinator.com, wikipedia.org, not valid, bbc.co.uk, twitter.com, x.com, localhost"
            << QStringList{"ycombinator.com", "wikipedia.org", "bbc.co.uk", "twitter.com", "x.com"}
            << QStringList{"Invalid domain: not valid, localhost"} << "not valid, localhost";
        // Errors come in a fixed order, invalid entries before those already added, although
        // "kept.com" was typed first. Only "exa_mple" stays in the field, since a domain already
        // present needs no correcting.
        QTest::newRow("mixed with one already added")
            << "kept.com, example.net, exa_mple" << QStringList{"example.net"}
            << QStringList{"Invalid domain: exa_mple", "kept.com already added"} << "exa_mple";
        QTest::newRow("only bad entries") << "nothing here, word" << QStringList()
                                          << QStringList{"Invalid domain: nothing here, word"} << "nothing here, word";
    }
    void domainInput()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, added);
        QFETCH(QStringList, errors);
        QFETCH(QString, fieldAfter);
        const DomainInputResult r = DomainInput::validateAndExtractDomain(input, {Website{0, "kept.com"}});
        QStringList domains;
        for (const Website& w : r.websites)
            domains << w.domain;
        QCOMPARE(domains, added);
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.fieldText, fieldAfter);
    }

    // Names a user types for a website: internationalised names are kept in the ASCII form
    // that DNS and TLS carry, any top-level label the public suffix list knows is a host, IPv6
    // addresses are hosts; words, bare suffix-less names and malformed labels are not.
    void domainCheck_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("IDN") << QStringLiteral("президент.рф") << "xn--d1abbgf6aiiy.xn--p1ai";
        QTest::newRow("IDN link with sub-domain") << QStringLiteral("https://www.президент.рф/news")
                                                  << "xn--d1abbgf6aiiy.xn--p1ai";
        QTest::newRow("punycode") << "xn--e1afmkfd.xn--p1ai" << "xn--e1afmkfd.xn--p1ai";
        QTest::newRow("upper-case IDN") << QStringLiteral("ПРЕЗИДЕНТ.РФ") << "xn--d1abbgf6aiiy.xn--p1ai";
        QTest::newRow("long TLD") << "my.photography" << "my.photography";
        QTest::newRow("long TLD 2") << "dw.network" << "dw.network";
        QTest::newRow("Chinese TLD") << QStringLiteral("例子.中国") << "xn--fsqu00a.xn--fiqs8s";
        QTest::newRow("IPv6") << "2001:db8::1" << "2001:db8::1";
        // Addresses are stored in one normal form: brackets removed, letters in lower case and the
        // zero group folded into "::". Different spellings of an address thus compare equal as
        // text.
        QTest::newRow("IPv6 in brackets") << "[2001:DB8:0::1]" << "2001:db8::1";
        QTest::newRow("IPv6 link") << "https://[2001:db8::2]:8443/x" << "2001:db8::2";
        QTest::newRow("IPv6 loopback") << "::1" << "::1";
        QTest::newRow("IPv4") << "10.1.2.3" << "10.1.2.3";
        QTest::newRow("unknown TLD") << "example.notatld" << "";
        QTest::newRow("single label") << "intranet" << "";
        QTest::newRow("underscore") << "exa_mple.com" << "";
        QTest::newRow("leading hyphen") << "-example.com" << "";
        QTest::newRow("bogus punycode") << "xn--zz-.com" << "";
        QTest::newRow("space inside") << "exa mple.com" << "";
        QTest::newRow("broken IPv6") << "2001:db8:::1" << "";
        QTest::newRow("IPv4 number too large") << "10.0.0.256" << "";
        // DNS allows at most 63 characters in a label, so 64 is the shortest length that must be
        // refused.
        QTest::newRow("label of 64") << QString(64, 'a') + ".com" << "";
    }
    void domainCheck()
    {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        const DomainInputResult r = DomainInput::validateAndExtractDomain(input, {});
        if (stored.isEmpty()) {
            // value(0) gives an empty Website when the list is empty, where first() would not be
            // allowed, so the message can be built whether or not the check holds.
            QVERIFY2(r.websites.isEmpty(), qPrintable(r.websites.value(0).domain));
            QCOMPARE(r.errors, QStringList{"Invalid domain: " + input});
        } else {
            QCOMPARE(r.errors, QStringList());
            QCOMPARE(r.websites.size(), 1);
            QCOMPARE(r.websites.first().domain, stored);
        }
    }

    // A new list keeps the rows that stay and tells only those that come and go; lists in
    // another order start over. Either way the rows are the new list's.
    void appRowsFollowANewList_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("reset");
        QTest::newRow("narrowed") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"b", "d"} << false;
        QTest::newRow("widened") << QStringList{"b", "d"} << QStringList{"a", "b", "c", "d", "e"} << false;
        QTest::newRow("both") << QStringList{"a", "b", "c"} << QStringList{"b", "x", "c", "y"} << false;
        QTest::newRow("same id twice") << QStringList{"a", "a", "b"} << QStringList{"a", "b", "b"} << false;
        QTest::newRow("other order") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"} << true;
        QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList{} << true;
    }
    void appRowsFollowANewList()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, reset);
        // The name is derived from the id, so equal ids give equal rows in both lists and nothing
        // but the membership and the order can differ.
        auto list = [](const QStringList& ids) {
            QList<AppData> apps;
            for (const QString& id : ids)
                apps.append(app(id, id.toUpper()));
            return apps;
        };
        AppIconCache icons(AppIconCache::StoredIconReader{});
        AppListModel model(false, icons);
        // Watches the model through every change and reports inconsistent signals or row counts as
        // test failures, which comparing the final rows would miss.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setApps(list(before));
        // Both spies start after the first list is in place, so they count only the change to the
        // second. The replaced signal must come once whether the rows were edited or reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy replaced(&model, &AppListModel::replaced);
        model.setApps(list(after));
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i)
            rows << model.data(model.index(i), AppListModel::BundleIdRole).toString() + u'/'
                        + model.data(model.index(i), AppListModel::NameRole).toString();
        QStringList wanted;
        for (const QString& id : after)
            wanted << id + u'/' + id.toUpper();
        QCOMPARE(rows, wanted);
        QCOMPARE(resets.count() > 0, reset);
        QCOMPARE(replaced.count(), 1);

        // A row of the same app with another icon is told as changed.
        if (!after.isEmpty()) {
            // The ids and their order are unchanged, so no row comes or goes. The new icon path
            // alone must lead to a single dataChanged, or a view would keep showing the old icon.
            QList<AppData> withIcon = list(after);
            withIcon[0].iconPath = QStringLiteral("/x.png");
            QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
            model.setApps(withIcon);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(model.apps().first().iconPath, QStringLiteral("/x.png"));
        }
    }

    // Blanks around a search (a pasted name) are not searched for, on both lists; blanks
    // alone are no search.
    void blanksAroundASearchAreNotSearchedFor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QStringList>("websites");
        QTest::newRow("pasted with blanks") << "  fen\t" << QStringList{"a"} << QStringList{"fenwick.org"};
        QTest::newRow("blanks alone") << "   " << QStringList{"a", "b"} << QStringList{"fenwick.org", "kept.org"};
        QTest::newRow("a blank inside is searched for") << "fen nel" << QStringList{} << QStringList{};
    }
    void blanksAroundASearchAreNotSearchedFor()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, apps);
        QFETCH(QStringList, websites);
        Fixture f;
        auto holder = f.apps();
        SplitTunnelingServices withList = f.services();
        withList.loadInstalledApps = [] {
            return QtFuture::makeReadyFuture(
                Result<QString>(QStringLiteral(R"([{"name":"Fennel","bundleId":"a"},{"name":"Firefox","bundleId":"b"}])")));
        };
        AppsDataNotifier data(withList);
        AppIconCache icons(AppIconCache::StoredIconReader{});
        AppsSplitTunnelingModel appsPage(*holder, data, icons);
        // The page gets its apps through the notifier and may not have them straight away, so the
        // test waits for the list before it filters.
        QTRY_VERIFY(!appsPage.installedEmpty());
        appsPage.setSearchText(typed);
        QCOMPARE(idsOf(appsPage.installed()->apps()), apps);

        SplitTunnelingWebsites sites(f.services());
        // "kept.org" is added first but expected last, and domains() is compared without sorting,
        // so this also pins down the order in which the page lists websites.
        settle(sites.addWebsites({Website{0, "kept.org"}, Website{0, "fenwick.org"}}));
        WebsitesSplitTunnelingModel websitesPage(sites);
        websitesPage.setSearchText(typed);
        QCOMPARE(websitesPage.domains(), websites);
    }

    // With a search active the page's bulk buttons act on the rows it shows, never on the
    // hidden ones.
    void bulkButtonsActOnTheShownRowsWhileSearching()
    {
        Fixture f;
        f.installed = {app("a", "Fennel"), app("b", "Firefox"), app("c", "Fender"), app("d", "Editor")};
        auto holder = f.apps();
        // Excludes one app that the search will show, "c", and one that it will hide, "d".
        // Deselecting all must tell these two apart.
        settle(holder->selectApps({app("d", "Editor"), app("c", "Fender")}));
        SplitTunnelingServices withList = f.services();
        withList.loadInstalledApps = [] {
            return QtFuture::makeReadyFuture(Result<QString>(QStringLiteral(
                R"([{"name":"Fennel","bundleId":"a"},{"name":"Firefox","bundleId":"b"},)"
                R"({"name":"Fender","bundleId":"c"},{"name":"Editor","bundleId":"d"}])")));
        };
        AppsDataNotifier data(withList);
        AppIconCache icons(AppIconCache::StoredIconReader{});
        AppsSplitTunnelingModel page(*holder, data, icons);
        QTRY_VERIFY(!page.installedEmpty());
        page.setSearchText("fen");
        // Forgets the calls made by the setup, so that the single call expected below can only
        // come from the page's button.
        f.core.calls.clear();
        page.deselectAll();
        // The page's buttons are followed through the holder's state instead of a future. The call
        // is recorded before the state changes, so once the state is right the calls can be
        // compared as well.
        QTRY_COMPARE(idsOf(holder->state()), QStringList{"d"});
        QCOMPARE(f.core.calls.size(), 1);
        QCOMPARE(f.core.calls.first().values, QStringList{"c"});

        page.selectAll();
        // "fen" shows Fennel and Fender, so "a" and "c" are added. Firefox, "b", is hidden and
        // stays out, while "d" remains from the setup.
        QTRY_COMPARE(idsOf(holder->state()), (QStringList{"a", "c", "d"}));
        QCOMPARE(f.core.calls.last().kind, QStringLiteral("addAll"));
        // Clearing the search shows every row again, so the same button now reaches "d" too and
        // empties the set.
        page.setSearchText("");
        page.deselectAll();
        QTRY_COMPARE(holder->count(), 0);
    }
};

// Provides the event loop that the waiting macros need, but no window system, so the tests also
// run without a display. QImage works without one.
QTEST_GUILESS_MAIN(TestSplitTunneling)
#include "tst_split_tunneling.moc"
