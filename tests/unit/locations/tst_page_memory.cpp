// The server selection screen gives back its caches once it has closed: what that release
// drops (compiled components, images, unused faces and their glyph caches) must not keep the
// screen from opening again as it was nor change what the window shows, and the release must
// run once the program has been idle, not before.
#include "core/common/app_assets.h"
#include "core/common/service_locator.h"
#include "core/desktop/desktop_window.h"
#include "core/desktop/page_memory.h"
#include "core/localization/localization.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/widgets/kit_setup.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"
#include "unit/locations/location_fakes.h"

#include <QApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>

namespace {
// A window drawn by the graphics scene graph (a private X server), whose texts are drawn
// from glyph caches; without it the software renderer draws them and keeps no such caches.
bool glWindows = false;

// The font files the process has open (mapped), as its faces hold them.
QStringList fontFiles()
{
    QStringList files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString file = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && (file.endsWith(u".ttf") || file.endsWith(u".otf") || file.endsWith(u".ttc"))
            && !files.contains(file))
            files << file;
    }
    return files;
}

// The window's picture once it has stopped changing (fonts, glyph textures and images that
// come in after the first frame).
QImage settledGrab(QQuickWindow& window)
{
    QImage last = window.grabWindow();
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(20);
        QImage next = window.grabWindow();
        if (next == last)
            break;
        last = std::move(next);
    }
    return last;
}

// The same picture, but for a rounding step in a channel here and there: a glyph drawn from
// another place in its cache's texture (other glyphs came in meanwhile) may round so.
bool samePicture(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            if (std::abs(int(p[i]) - int(q[i])) > 2)
                return false;
    }
    return true;
}

const QByteArray kPageScene = R"(
import QtQuick

Item {
    width: 240
    height: 120
    property alias pageOpen: page.active
    Text { x: 8; y: 8; text: "Home 1234"; font.pixelSize: 18 }
    Loader {
        id: page
        active: false
        y: 48
        sourceComponent: Text {
            text: "More 567 \u22EE"
            font.pixelSize: 18
        }
    }
}
)";
} // namespace

class TestPageMemory : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<FakeLocationServices> m_locations;

    // Shown in `window`, which places the rows the catalogue builds near its view.
    static std::unique_ptr<QObject> openSelection(QQmlEngine& engine, QQuickWindow& window)
    {
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/vpn/server_selection/ServerSelectionScreen.qml")));
        if (!component.isReady()) {
            qWarning() << component.errorString();
            return nullptr;
        }
        std::unique_ptr<QObject> page(component.create());
        if (auto* item = qobject_cast<QQuickItem*>(page.get())) {
            item->setSize(QSizeF(390, 800));
            window.resize(390, 800);
            item->setParentItem(window.contentItem());
            window.show();
        }
        return page;
    }
    static bool shown(QObject* page, const QString& name)
    {
        QQuickItem* item = findItem(qobject_cast<QQuickItem*>(page), name);
        return item && item->isVisible();
    }

private slots:
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }

    void init()
    {
        // A warning of the page (the release's singleton not found, a binding failing on the
        // second opening) fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/")));
        m_env = std::make_unique<TestEnvironment>();
        auto storage = std::make_shared<LocalStorageService>();
        storage->init().waitForFinished();
        sl().registerSingleton<LocalStorageService>(storage);
        sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
        m_locations = std::make_shared<FakeLocationServices>();
        installFakeTunnel();
        StateContainer::instance().overrideWith(new ServerLocationNotifier(m_locations));
        StateContainer::instance().overrideWith(new AvailableServersNotifier(m_locations));
        m_locations->catalogueCalls.at(0).answer(makeCatalogue({makeLocation("Germany", "DE", "Berlin", "wg-ber-1"),
                                                                makeLocation("France", "FR", "Paris", "wg-par-1")}));
        settle();
    }

    void cleanup() { m_env.reset(); }

    void closedScreenIsReleasedWhenIdleAndOpensAgainAsItWas()
    {
        QQmlEngine engine;
        installKit(engine);
        QQuickWindow window;
        PageMemory* memory = nullptr;
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<QObject> page = openSelection(engine, window);
            QVERIFY(page);
            // The module's types are known once a page has imported it.
            memory = engine.singletonInstance<PageMemory*>(qmlTypeId("Halvix", 1, 0, "PageMemory"));
            QVERIFY(memory);
            QTRY_VERIFY(shown(page.get(), QStringLiteral("wg-par-1")));
            QTRY_VERIFY(shown(page.get(), QStringLiteral("wg-ber-1")));
            QVERIFY(shown(page.get(), QStringLiteral("serverSelection.smartLocation")));
            QVERIFY(!memory->isPending());
            page.reset();
            // Not at once: a page opened again straight away still finds its caches.
            QVERIFY(memory->isPending());
            QTRY_VERIFY_WITH_TIMEOUT(!memory->isPending(), 5000);
        }
    }

    // The glyph cache of a face only the page drew with is dropped with the face, while the
    // texts still on screen keep theirs: the window shows the same pixels as before the page
    // opened, and the page opened again draws as it did the first time.
    void releaseDropsThePageOnlyFacesAndLeavesTheWindowAsItWas()
    {
        if (!glWindows)
            QSKIP("needs Xvfb for a window drawn with glyph caches");
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's full-stack unwinding (which the suite asks for) and the software GL
        // driver's threads lock each other up here; the plain suite runs this case.
        QSKIP("the software GL driver cannot run under the address sanitizer's unwinding");
#endif
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(240, 120);
        DesktopWindow::instance().configure(&window, DesktopWindow::FirstShow::byCaller);
        std::unique_ptr<QObject> scene = createScene(engine, kPageScene, QUrl(QStringLiteral("qrc:/page_memory_scene.qml")), &window);
        QVERIFY(scene);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList homeFiles = fontFiles();
        const QImage home = settledGrab(window);

        scene->setProperty("pageOpen", true);
        const QImage firstOpening = settledGrab(window);
        QVERIFY(!samePicture(firstOpening, home));
        QStringList pageFiles = fontFiles();
        pageFiles.removeIf([&](const QString& file) { return homeFiles.contains(file); });

        scene->setProperty("pageOpen", false);
        QVERIFY(samePicture(settledGrab(window), home));
        PageMemory::release(&engine);
        QVERIFY(samePicture(settledGrab(window), home));
        // The face only the page's text fell back to (for its last character, a symbol the
        // default face lacks) is closed with its glyph cache.
        for (const QString& file : pageFiles)
            QTRY_VERIFY2(!fontFiles().contains(file), qPrintable(file));

        scene->setProperty("pageOpen", true);
        QVERIFY(samePicture(settledGrab(window), firstOpening));
        scene->setProperty("pageOpen", false);
        QVERIFY(samePicture(settledGrab(window), home));
        if (pageFiles.isEmpty())
            QSKIP("the default face has the page's symbol here: no face of the page's own to close");
    }
};

int main(int argc, char* argv[])
{
    StatusNotifierDesktop desktop;
    glWindows = desktop.prepare();
    if (!glWindows)
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(__SANITIZE_ADDRESS__)
    // The software GL driver's shader compiler and the sanitizer's full-stack unwinding lock
    // each other up (see the glyph-cache case, skipped there): pages are drawn without GL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
    QApplication app(argc, argv);
    TestPageMemory test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_page_memory.moc"
