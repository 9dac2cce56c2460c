// The split-tunnelling pages with the real kit, driven by fakes of the core and the store.
#include "core/common/app_assets.h"
#include "core/common/service_locator.h"
#include "core/localization/localization.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/widgets/kit_setup.h"
#include "features/setting/app_setting_notifier.h"
#include "features/split_tunneling/app_icons.h"
#include "features/split_tunneling/apps_data_notifier.h"
#include "features/split_tunneling/split_tunneling_page_models.h"
#include "features/split_tunneling/split_tunneling_apps.h"
#include "features/split_tunneling/split_tunneling_websites.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Runs several passes because handling one event can post others, such as binding or layout
// updates, that only a later pass delivers. It does not wait for time to pass, so anything that
// needs a timer or another thread is checked with the QTRY_ macros instead.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Null counts as not shown, so the result of findItem() can be passed straight in whether the item
// was never created or is merely hidden. Position is not looked at: a visible item scrolled out of
// view still counts as shown.
bool shown(QQuickItem* item)
{
    if (!item)
        return false;
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return true;
}

} // namespace

// Each test gets a fresh environment, store and set of notifiers from init(). Pages and tests meet
// in the StateContainer: a test changes a notifier or finishes the promise, and the page is
// expected to follow.
class TestSplitTunnelingPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // The lambdas of services() reach the store through this member when they are called, so they
    // use the store of the running test.
    std::shared_ptr<LocalStorageService> m_store;
    // Stands for the slow listing of installed apps: pages stay in their loading state until a
    // test adds a result and finishes it. A finished promise cannot be used again, so init() makes
    // a new one.
    QPromise<Result<QString>> m_installed;
    // Values handed to the fake core, in call order. The action is not kept, so an addition and a
    // removal leave the same trace.
    QStringList m_coreCalls;
    bool m_splitOn = false;

    // Storage calls go to the real LocalStorageService, while core calls are only recorded and
    // succeed at once. The lambdas capture the fixture, so copies of the result share its store,
    // promise and call list.
    SplitTunnelingServices services()
    {
        SplitTunnelingServices s;
        s.enabledApps = [this] { return m_store->getEnabledApps(); };
        s.saveApps = [this](const QList<AppData>& a) { return m_store->saveApps(a); };
        s.enabledWebsites = [this] { return m_store->getEnabledWebsites(); };
        s.saveWebsites = [this](const QList<Website>& w) { return m_store->saveWebsites(w); };
        s.changeItem = [this](SplitTunnelAction, const QString&, const QString& value) {
            m_coreCalls << value;
            return QtFuture::makeReadyFuture(Result<void>());
        };
        // Streaming a list into a QStringList appends its elements one by one, so adding m and z
        // in bulk records the same as two single calls.
        s.addAll = [this](const QString&, const QStringList& values) {
            m_coreCalls << values;
            return QtFuture::makeReadyFuture(Result<void>());
        };
        s.removeAll = s.addAll;
        // Futures taken from one promise share its state, so every caller receives the same list
        // at the same moment.
        s.loadInstalledApps = [this] { return m_installed.future(); };
        return s;
    }

    // The caller owns the page, and both the engine and the window must outlive it. The tests
    // declare window, engine and page in that order, so the page is destroyed first.
    std::unique_ptr<QQuickItem> load(QQmlEngine& engine, QQuickWindow& window, const QString& path)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/split_tunneling/") + path));
        // A page that does not compile ends the whole run with the QML error, since no check could
        // go on without it.
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
        // Nothing lays the page out from outside, so it gets its size by hand before it joins the
        // scene.
        page->setSize(QSizeF(390, 800));
        // This sets the visual parent only; the unique_ptr remains the owner.
        page->setParentItem(window.contentItem());
        settle();
        return page;
    }

private slots:
    // Loaded once for the whole run, because checks such as "0 Added" compare translated text.
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }

    // The order matters: the environment comes first because the store opens inside it, and the
    // store is open and registered before the notifiers that read from it are made.
    void init()
    {
        // Turns a warning that names a QML file of the features, such as a failed binding, into a
        // test failure. A test that expects such a warning has to announce it with
        // ignoreMessage().
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/features/")));
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_shared<LocalStorageService>();
        m_store->init().waitForFinished();
        sl().registerSingleton<LocalStorageService>(m_store);
        sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
        m_installed = QPromise<Result<QString>>();
        m_installed.start();
        m_coreCalls.clear();
        auto deps = AppSettingNotifier::Dependencies::fromProgram();
        // Only the call that would switch the core is replaced; it reports success at once. The
        // other dependencies stay as fromProgram() gives them.
        deps.setSplitTunnelingEnabled = [](bool) { return QtFuture::makeReadyFuture(Result<void>()); };
        StateContainer::instance().overrideWith(new AppSettingNotifier(deps));
        auto* data = new AppsDataNotifier(services());
        StateContainer::instance().overrideWith(data);
        // The lambda keeps the raw pointer to the apps notifier, so that notifier must stay alive
        // for as long as SplitTunnelingApps may ask for the snapshot.
        StateContainer::instance().overrideWith(
            new SplitTunnelingApps(services(), [data] { return data->installedSnapshot(); }));
        StateContainer::instance().overrideWith(new SplitTunnelingWebsites(services()));
    }

    // The fixture lets go of the store before the environment that holds its files.
    void cleanup()
    {
        m_store.reset();
        m_env.reset();
    }

    // The entries for apps and websites stay hidden until split tunnelling is on. The window is
    // never shown, because item visibility does not depend on it.
    void switchShowsTheListsWithTheirCounts()
    {
        QQuickWindow window;
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, window, QStringLiteral("SplitTunnelingScreen.qml"));
        QVERIFY(shown(findItem(page.get(), "splitTunneling.switch")));
        QVERIFY(!shown(findItem(page.get(), "splitTunneling.apps")));

        // Goes through the notifier rather than a click, so the check covers the page's reaction
        // to the state and not the switch itself.
        StateContainer::instance().read<AppSettingNotifier>()->setSplitTunnelingEnabled(true);
        settle();
        QQuickItem* apps = findItem(page.get(), "splitTunneling.apps");
        QVERIFY(shown(apps));
        QCOMPARE(apps->property("value").toString(), QStringLiteral("0 Added"));
        QCOMPARE(findItem(page.get(), "splitTunneling.websites")->property("value").toString(), QStringLiteral("0 Added"));
    }

    // init() leaves the promise open, so the page has to start with its loading item and without
    // the button that selects everything.
    void appsPageWaitsForTheListThenOffersIt()
    {
        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, window, QStringLiteral("AppsSplitTunnelingScreen.qml"));
        QVERIFY(shown(findItem(page.get(), "appsSplitTunneling.loading")));
        QVERIFY(!shown(findItem(page.get(), "appsSplitTunneling.selectAll")));

        // The entries arrive as z, the program itself, m. The core calls expected below are m, z,
        // which shows that the list is put in order and that the program's own entry is left out
        // of the selection too.
        m_installed.addResult(Result<QString>(QStringLiteral(
            R"([{"name":"Zed","bundleId":"z"},{"name":"Halvix","bundleId":"org.vintorra.halvix"},{"name":"Mail.app","bundleId":"m"}])")));
        m_installed.finish();
        QTRY_VERIFY(!shown(findItem(page.get(), "appsSplitTunneling.loading")));
        QVERIFY(shown(findItem(page.get(), "appsSplitTunneling.selectAll")));
        QVERIFY(shown(findItem(page.get(), "appRow.m")));
        QVERIFY(shown(findItem(page.get(), "appRow.z")));
        QVERIFY(!findItem(page.get(), "appRow.org.vintorra.halvix")); // the program itself is never offered

        // Mouse events need an exposed window; the checks up to here did not.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* selectAll = findItem(page.get(), "appsSplitTunneling.selectAll");
        // The click goes to the centre of the button, converted from the item's own coordinates to
        // those of the scene, which match the window's.
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          selectAll->mapToScene(QPointF(selectAll->width() / 2, selectAll->height() / 2)).toPoint());
        QTRY_COMPARE(StateContainer::instance().read<SplitTunnelingApps>()->count(), 2);
        QCOMPARE(m_coreCalls, (QStringList{"m", "z"}));
        QTRY_VERIFY(shown(findItem(page.get(), "appsSplitTunneling.deselectAll")));
        // Takes the page out of the scene while window and engine both still exist; being declared
        // last, it is then destroyed before them.
        page->setParentItem(nullptr);
    }

    // A row shows its own icon; only a row without one, or whose icon cannot be read, makes
    // the generic icon.
    void appRowsShowTheirIconOrTheGenericOne()
    {
        // Encodes a real 4 by 4 image in memory, so that one row has bytes the image provider can
        // read.
        QImage icon(4, 4, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "PNG");
        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, window, QStringLiteral("AppsSplitTunnelingScreen.qml"));
        // One row for each case: g gets the PNG in place of %1, b gets bytes that the provider
        // rejects, and n has no icon key at all.
        m_installed.addResult(Result<QString>(
            QStringLiteral(R"([{"name":"Good","bundleId":"g","icon":"%1"},{"name":"Bad","bundleId":"b","icon":"bm90IGFuIGltYWdl"},)"
                           R"({"name":"None","bundleId":"n"}])")
                .arg(QString::fromLatin1(png.toBase64()))));
        // Must be set before the list is delivered, as loading row b raises the warning. It
        // exempts this message from the pattern in init(), and the test also fails if the message
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to get image from provider: image://appicon/bytes/b$")));
        m_installed.finish();
        QTRY_VERIFY(shown(findItem(page.get(), "appRow.n")));
        // Returns what the first Loader inside the row has created, or null if it created nothing.
        // The class name is compared exactly, so a Loader given properties of its own in QML would
        // not be found.
        auto generic = [&](const char* row) -> QObject* {
            for (QObject* o : findItem(page.get(), QString::fromLatin1(row))->findChildren<QObject*>())
                if (QByteArray(o->metaObject()->className()) == "QQuickLoader")
                    return o->property("item").value<QObject*>();
            return nullptr;
        };
        QVERIFY(!generic("appRow.g"));
        QVERIFY(generic("appRow.b"));
        QVERIFY(generic("appRow.n"));
        page->setParentItem(nullptr);
    }

    // A search keystroke shows the page from its top with the rows that match, wherever the
    // user had scrolled.
    void aSearchShowsTheMatchingRowsFromTheTop()
    {
        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, window, QStringLiteral("AppsSplitTunnelingScreen.qml"));
        QStringList apps;
        // Numbers are padded to two digits: 7 gives "App 07" with the id a07. Text order therefore
        // equals number order, and "App 1" matches only 10 to 19.
        for (int i = 0; i < 60; ++i)
            apps << QStringLiteral(R"({"name":"App %1","bundleId":"a%1"})").arg(i, 2, 10, QLatin1Char('0'));
        m_installed.addResult(Result<QString>(u'[' + apps.join(u',') + u']'));
        m_installed.finish();
        QTRY_VERIFY(shown(findItem(page.get(), "appRow.a00")));
        QQuickItem* list = findItem(page.get(), "appsSplitTunneling.list");
        // Sets both the flag and the position, to leave the list as if the user had scrolled it.
        list->setProperty("movedByUser", true);
        list->setProperty("contentY", 1500);
        settle();
        // Makes sure the list really left its top; otherwise the check after the search would
        // prove nothing.
        QVERIFY(!list->property("atYBeginning").toBool());

        auto* model = page->findChild<AppsSplitTunnelingModel*>();
        // The capitals differ from the names "App 10" to "App 19", so a match also shows that the
        // search ignores case.
        model->setSearchText(QStringLiteral("APP 1"));
        settle();
        QVERIFY(list->property("atYBeginning").toBool());
        QStringList ids;
        for (const AppData& app : model->installed()->apps())
            ids << app.bundleId;
        QCOMPARE(ids, (QStringList{"a10", "a11", "a12", "a13", "a14", "a15", "a16", "a17", "a18", "a19"}));
        QVERIFY(shown(findItem(page.get(), "appRow.a10")));
        // Both outcomes are right: the view may have destroyed the row or may keep it hidden.
        QVERIFY(!findItem(page.get(), "appRow.a09") || !shown(findItem(page.get(), "appRow.a09")));
        page->setParentItem(nullptr);
    }

    // With apps already excluded the page opens at its top, however its lists grow while they
    // arrive; rows scrolled up stay under the app bar.
    void appsPageOpensAtItsTopUnderItsBar_data()
    {
        QTest::addColumn<bool>("listFirst");
        QTest::newRow("installed list arrives after the page") << false;
        QTest::newRow("installed list known before the page") << true;
    }
    void appsPageOpensAtItsTopUnderItsBar()
    {
        QFETCH(bool, listFirst);
        QList<AppData> excluded;
        // The ids x0 to x11 do not overlap with the installed a0 to a4, so no app belongs to both
        // lists.
        for (int i = 0; i < 12; ++i) {
            AppData a;
            a.bundleId = QStringLiteral("x%1").arg(i);
            a.name = QStringLiteral("Excluded %1").arg(i);
            excluded << a;
        }
        auto done = StateContainer::instance().read<SplitTunnelingApps>()->selectApps(excluded);
        // Waits with the event loop running, which blocking on the future would not do.
        QTRY_VERIFY(done.isFinished());
        QString installed = QStringLiteral("[");
        // The first placeholder is the separator, empty for the first entry and a comma for the
        // others, so the text stays valid JSON once deliver() adds the closing bracket.
        for (int i = 0; i < 5; ++i)
            installed += QStringLiteral(R"(%1{"name":"App %2","bundleId":"a%2"})").arg(i ? "," : "").arg(i);
        // May run only once in a test, because finish() closes the promise to further results.
        const auto deliver = [&] {
            m_installed.addResult(Result<QString>(installed + "]"));
            m_installed.finish();
        };
        if (listFirst) {
            deliver();
            QTRY_VERIFY(!StateContainer::instance().read<AppsDataNotifier>()->isLoading());
        }
        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, window, QStringLiteral("AppsSplitTunnelingScreen.qml"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The page is already on screen with its excluded apps here, so the new rows arrive in a
        // laid-out list, where growing content could move the position.
        if (!listFirst)
            deliver();
        QTRY_VERIFY(shown(findItem(page.get(), "appsSplitTunneling.selectAll")));
        settle();
        QQuickItem* list = findItem(page.get(), "appsSplitTunneling.list");
        QVERIFY(list->property("atYBeginning").toBool());
        // A Flickable does not cut off its content by itself; without clip, rows scrolled up would
        // be painted outside the list.
        QVERIFY(list->clip());
        page->setParentItem(nullptr);
    }

    // The placeholder for an empty list must give way to the row once the notifier has the first
    // domain.
    void websitesPageListsTheDomains()
    {
        QQuickWindow window;
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, window, QStringLiteral("WebsiteSplitTunnelingScreen.qml"));
        QVERIFY(shown(findItem(page.get(), "websiteSplitTunneling.empty")));
        auto done = StateContainer::instance().read<SplitTunnelingWebsites>()->addWebsites({Website{0, "example.com"}});
        QTRY_VERIFY(done.isFinished());
        settle();
        QVERIFY(shown(findItem(page.get(), "websiteRow.example.com")));
        QVERIFY(!shown(findItem(page.get(), "websiteSplitTunneling.empty")));
    }
};

// The main function must create a GUI application, since the tests open windows. The moc output is
// included because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestSplitTunnelingPages)
#include "tst_split_tunneling_pages.moc"
