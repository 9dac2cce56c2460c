/*
 * Opens a data: page in a real web-engine window and follows it from creation through the loaded
 * title to closing.
 */
#include "core/utils/url_launcher.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// The desktop's web-view window, on a page that needs no network.
class TestWebView : public QObject {
    Q_OBJECT
private slots:
    void opensAWindowOnTheLink()
    {
        TestEnvironment env;
        const QUrl page("data:text/html,<title>Hello</title><p>Hello</p>");
        DesktopUrlLauncher().openWebView(page);

        QQuickWindow* window = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == "webViewWindow")
                window = qobject_cast<QQuickWindow*>(w);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->property("url").toUrl(), page);
        // The title comes from the page itself, so it shows that the page was loaded and not just
        // that a window appeared.
        QTRY_COMPARE_WITH_TIMEOUT(window->title(), "Hello", 20000);

        window->close();
        QTRY_VERIFY(!window->isVisible());
    }
};

int main(int argc, char** argv)
{
    // Has to run before the application object exists, which is why main is written out here
    // instead of using QTEST_MAIN.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestWebView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_web_view.moc"
