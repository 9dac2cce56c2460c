/*
 * Loads the two QML wrappers around plain content and follows them from creation to destruction.
 * The window is configured and the tray fixture built before the scene is created. While the scene
 * lives, a WindowNotifier is attached and closing only hides the window; once it is destroyed,
 * nothing is attached any more.
 */
#include "core/desktop/desktop_window.h"
#include "support/test_support.h"
#include "unit/tray/tray_fakes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
// Both wrappers are filled by their child, so the content's width shows whether they pass their
// size on.
const QByteArray kScene = R"(
import QtQuick
import Halvix

WindowWrapper {
    width: 100; height: 100
    SystemTrayWrapper {
        objectName: "tray"
        anchors.fill: parent
        Item { objectName: "content"; anchors.fill: parent }
    }
}
)";
} // namespace

class TestWrappers : public QObject {
    Q_OBJECT
private slots:
    void wrappersHoldTheTrayAndTakeOverClosing()
    {
        TestEnvironment env;
        QQuickWindow window;
        DesktopWindow::instance().configure(&window);
        QTRY_VERIFY(window.isVisible());
        TrayFixture f;
        f.make();

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/wrappers_test.qml")));
        std::unique_ptr<QObject> scene(component.create());
        QVERIFY2(scene, qPrintable(component.errorString()));

        // The content shows unchanged inside both wrappers.
        auto* content = scene->findChild<QQuickItem*>(QStringLiteral("content"));
        QVERIFY(content);
        // The 100 is set on the outer wrapper and reaches the content through two anchors.
        QCOMPARE(content->width(), 100.0);
        // The tray comes once the window's first frame is out.
        QTRY_COMPARE(scene->findChild<QObject*>(QStringLiteral("tray"))->property("trayAvailable").toBool(), true);

        QVERIFY(WindowNotifier::anyAttached());
        window.close();
        QVERIFY(!window.isVisible());
        // The fixture records requests to end the program; hiding the window must not add one.
        QVERIFY(f.exits.isEmpty());

        // Without the wrapper nothing listens any more: start-up's own rule applies again.
        scene.reset();
        QVERIFY(!WindowNotifier::anyAttached());
    }
};

QTEST_MAIN(TestWrappers)
#include "tst_wrappers.moc"
