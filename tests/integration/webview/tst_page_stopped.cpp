// The web-view window over a page whose renderer process is killed: it must not stay blank,
// but offer to load the page again or to close the window.
#include "support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <csignal>
#include <unistd.h>

namespace {
const QString kWindowQml = QDir::cleanPath(QStringLiteral(HALVIX_TEST_FIXTURES_DIR "/../../src/webview_host/WebViewWindow.qml"));

// The web engine's renderer processes started by this process (at any depth below it).
QList<pid_t> rendererProcesses()
{
    QHash<pid_t, pid_t> parentOf;
    QHash<pid_t, QByteArray> commandOf;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so read after its last ')'.
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        parentOf.insert(pid, pid_t(fields.value(1).toInt()));
        commandOf.insert(pid, cmdline.readAll());
    }
    QList<pid_t> found;
    for (auto it = commandOf.cbegin(); it != commandOf.cend(); ++it) {
        // Renderers are forked by the sandboxed zygote and may not have renamed themselves yet.
        const QByteArray parent = commandOf.value(parentOf.value(it.key()));
        const bool forkedByZygote = parent.contains("--type=zygote") && !parent.contains("--no-zygote-sandbox");
        if (!it.value().contains("--type=renderer") && !forkedByZygote)
            continue;
        for (pid_t p = parentOf.value(it.key()); p > 1; p = parentOf.value(p))
            if (p == getpid()) {
                found << it.key();
                break;
            }
    }
    return found;
}
} // namespace

class TestPageStopped : public QObject {
    Q_OBJECT
private slots:
    void killedRendererOffersReloadAndClose()
    {
        TestEnvironment env;
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl::fromLocalFile(kWindowQml));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> created(component.createWithInitialProperties(
            {{"url", QUrl("data:text/html,<title>Page</title><p>Page</p>")},
             {"initialTitle", "Halvix"},
             {"pageStoppedText", "Gone"},
             {"reloadText", "Again"}}));
        auto* window = qobject_cast<QQuickWindow*>(created.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        auto* view = window->findChild<QObject*>("webView");
        auto* notice = window->findChild<QQuickItem*>("pageStoppedNotice");
        QVERIFY(view && notice);
        // The web engine starts in processes of its own: give it time on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(window->title(), QString("Page"), 60000);
        QVERIFY(!notice->isVisible());
        QCOMPARE(notice->property("message").toString(), QString("Gone"));
        QCOMPARE(notice->property("closeText").toString(), QString("Close"));

        QList<pid_t> renderers;
        QTRY_VERIFY_WITH_TIMEOUT(!(renderers = rendererProcesses()).isEmpty(), 30000);
        for (pid_t pid : renderers)
            ::kill(pid, SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 30000);

        QVERIFY(QMetaObject::invokeMethod(notice, "reloadRequested"));
        QVERIFY(!notice->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!view->property("loading").toBool() && view->property("loadProgress").toInt() == 100,
                                 60000);
        QVERIFY(!notice->isVisible());

        QVERIFY(QMetaObject::invokeMethod(notice, "closeRequested"));
        QTRY_VERIFY(!window->isVisible());
    }
};

int main(int argc, char** argv)
{
    if (getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestPageStopped test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_page_stopped.moc"
