/*
 * Runs the program's start-up in a test environment and checks what comes of it: the log, the
 * registered services and the window with its first items. The start-up tests make a
 * TestEnvironment and an engine, call Startup::run() and then find the window among the engine's
 * root objects. The data-driven tests at the end need no window and check how the settings text
 * and the feature flag answer are read.
 */
#include "core/common/app_assets.h"
#include "core/common/app_secrets.h"
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/desktop/desktop_window.h"
#include "core/services/logging/logger.h"
#include "core/updater/updater.h"
#include "core/utils/app_storage_utils.h"
#include "halvix/feature_flags.h"
#include "features/window/window_notifier.h"
#include "halvix_app/startup.h"
#include "support/test_support.h"

#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
struct First {};
struct Third {};

// The log is flushed before it is read, so that lines written just before the call are in the
// returned text.
QString uiLog(const TestEnvironment& env)
{
    flushLogs();
    return readTextFile(env.appDirectory() + "/logs/" + AppStorageUtils::kUiLogFileName);
}

// Null stands for two cases: the engine has loaded no root object, or its first one is not a
// QQuickWindow.
QQuickWindow* windowOf(QQmlApplicationEngine& engine)
{
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // The reset sits here and not at the end of a test because a failed QVERIFY returns from the
    // test at once, while cleanup() still runs.
    void cleanup() { AppAssets::setDirectoryForTesting({}); }

    void missingSettingsFileStillReachesTheRootView()
    {
        TestEnvironment env;
        // The directory has no files, so loading the settings fails; start-up must log that, go on
        // to register the services and still return true.
        QTemporaryDir emptyAssets;
        AppAssets::setDirectoryForTesting(emptyAssets.path());

        QQmlApplicationEngine engine;
        QVERIFY(Startup::run(engine, Startup::serviceRegistrations()));
        const QString log = uiLog(env);
        QVERIFY2(log.contains("level=Error logger=app-Logger message=Error loading app secrets: "), qPrintable(log));
        QVERIFY(log.contains("message=All services injected ✅"));
        QVERIFY(sl().isRegistered<Updater>());
        // Being registered and being initialized are separate steps: the updater is there as soon
        // as run() returns, but its initialization may finish later, so it is polled.
        QTRY_VERIFY(sl().get<Updater>()->initialized());
        QCOMPARE(AppSecrets::baseUrl(), QString());

        QQuickWindow* window = windowOf(engine);
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QTRY_VERIFY(window->findChild<QQuickItem*>("halvixApp"));
    }

    // The window never shows empty: when it appears, the root view has built the first page
    // and, on a first start, the introduction above it (so it does not slide in over a shown
    // home), and nothing else (other pages, the busy overlay) has been built.
    void windowAppearsWithItsFirstPageOnly()
    {
        TestEnvironment env;
        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        // The icon belongs to the whole application and could be left from an earlier test.
        // Cleared here, a non-null icon at the end must come from this start.
        QGuiApplication::setWindowIcon(QIcon());
        QQmlApplicationEngine engine;
        QVERIFY(Startup::run(engine, Startup::serviceRegistrations()));
        QQuickWindow* window = windowOf(engine);
        QVERIFY(window);
        // Each starting value is one that the checks below reject (false, false, -1, true), so the
        // test cannot pass if the handler never runs.
        bool pageWhenShown = false;
        bool introductionWhenShown = false;
        int pagesWhenShown = -1;
        bool overlayWhenShown = true;
        // The items are looked up inside the signal because polling would see the window only some
        // time after it appeared, when more may have been built. The connection is single-shot, so
        // a later change of visibility cannot overwrite the record.
        QObject::connect(window, &QWindow::visibleChanged, window, [&](bool visible) {
            if (!visible)
                return;
            QQuickItem* content = window->contentItem();
            pageWhenShown = findItem(content, "home.screen") != nullptr;
            introductionWhenShown = findItem(content, "onboarding.screen") != nullptr;
            if (QQuickItem* stack = findItem(content, "routeStackView"))
                pagesWhenShown = stack->property("depth").toInt();
            overlayWhenShown = findItem(content, "busyOverlay") != nullptr;
        }, Qt::SingleShotConnection);
        QCoreApplication::processEvents();
        // One pass of the event loop may or may not show the window. If it did, the handler has
        // already run and must have found the page.
        QVERIFY(!window->isVisible() || pageWhenShown);
        QTRY_VERIFY(window->isVisible());
        qunsetenv("HALVIX_LIB_PATH");
        QVERIFY(pageWhenShown);
        QVERIFY(introductionWhenShown);
        // Two entries are expected: home and the introduction on top of it. A value of -1 would
        // mean that the stack was not found.
        QCOMPARE(pagesWhenShown, 2);
        QVERIFY(!overlayWhenShown);
        // The window's icon follows the first frame.
        QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
        // value(0) gives an invalid size when the icon has none, so the comparison fails instead
        // of reading past the list.
        QCOMPARE(QGuiApplication::windowIcon().availableSizes().value(0), QSize(256, 256));
    }

    void failingRegistrationSkipsTheRestAndTheWindowComesUp()
    {
        TestEnvironment env;
        // The order matters: "first" runs before the exception and stays registered, "third" comes
        // after it and must never run.
        std::vector<Startup::Registration> regs{
            {"first", [] { sl().registerSingleton<First>(std::make_shared<First>()); }},
            {"broken", [] { throw std::runtime_error("store cannot be opened"); }},
            {"third", [] { sl().registerSingleton<Third>(std::make_shared<Third>()); }},
        };
        QQmlApplicationEngine engine;
        // The exception stops at run(), which still reports success and loads the window.
        QVERIFY(Startup::run(engine, regs));

        QVERIFY(sl().isRegistered<First>());
        QVERIFY(!sl().isRegistered<Third>());
        const QString log = uiLog(env);
        QVERIFY(log.contains("message=Error during service injectionError: store cannot be opened\nStack: "));
        QVERIFY(!log.contains("All services injected"));
        QTRY_VERIFY(windowOf(engine)->isVisible());
    }

    void windowHasItsSizeLimitsAndIgnoresClose()
    {
        TestEnvironment env;
        QQmlApplicationEngine engine;
        // No registrations are needed here, as the window's size and limits do not depend on them.
        QVERIFY(Startup::run(engine, {}));
        QQuickWindow* window = windowOf(engine);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(390, 800));
        // Minimum and maximum width are both 390, so only the height can change, between 750 and
        // 800.
        QCOMPARE(window->minimumSize(), QSize(390, 750));
        QCOMPARE(window->maximumSize(), QSize(390, 800));
        QCOMPARE(window->title(), QString());

        // The close request goes to its listeners instead of closing the window. Take them
        // away (the window holder and start-up's quit), so the test keeps running.
        StateContainer::instance().read<WindowNotifier>()->detach();
        QObject::disconnect(&DesktopWindow::instance(), &DesktopWindow::closeRequested, nullptr, nullptr);
        // The spy is created after the disconnect, which removes every receiver of the signal;
        // created earlier, it would be removed too and count nothing.
        QSignalSpy closeRequests(&DesktopWindow::instance(), &DesktopWindow::closeRequested);
        window->close();
        QCOMPARE(closeRequests.size(), 1);
        QVERIFY(window->isVisible());
    }

    // Quotes decide how a # is read. Inside a closed pair it belongs to the value, so A="x # y" #
    // z gives x # y; after a plain value it starts a comment, so A=v # note gives v. A quote that
    // is never closed is kept as written, with the # and all that follows. Only the first =
    // divides key from value.
    void settingsFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "A=1\nB=two" << "B" << "two";
        QTest::newRow("blanks-trimmed") << "  A =  spaced value  " << "A" << "spaced value";
        QTest::newRow("double-quoted") << "A=\"x # y\"" << "A" << "x # y";
        QTest::newRow("single-quoted") << "A='q'" << "A" << "q";
        QTest::newRow("comment-line") << "# A=1\nA=2" << "A" << "2";
        QTest::newRow("trailing-comment") << "A=v # note" << "A" << "v";
        QTest::newRow("value-with-equals") << "URL=https://x/?a=b" << "URL" << "https://x/?a=b";
        QTest::newRow("empty-value") << "A=" << "A" << "";
        QTest::newRow("no-equals-skipped") << "garbage\nA=1" << "A" << "1";
        QTest::newRow("crlf") << "A=1\r\nB=2\r\n" << "A" << "1";
        QTest::newRow("double-quoted-then-comment") << "A=\"v\" # note" << "A" << "v";
        QTest::newRow("single-quoted-then-comment") << "A='v w'   #note" << "A" << "v w";
        QTest::newRow("quoted-hash-then-comment") << "A=\"x # y\" # z" << "A" << "x # y";
        QTest::newRow("unclosed-quote-as-written") << "A=\"v # note" << "A" << "\"v # note";
    }

    void settingsFile()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(AppSecrets::parse(text).value(key), value);
    }

    void emptySettingsFileIsAnError()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("app.env"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("   \n");
        // Closed before loading, so that the written bytes are in the file when load() opens it.
        f.close();
        // A file with nothing but blanks counts as empty: three spaces and a line break are enough
        // for the exception.
        QVERIFY_THROWS_EXCEPTION(AppSecretsError, AppSecrets::load(f.fileName()));
        QCOMPARE(AppSecrets::windowsGuid(), QString());
    }

    // On are the boolean true, a number other than zero, and the texts TRUE, 1 and Yes. An absent
    // key, a nested object, or an answer that is not a JSON object leaves the flag off.
    void crashReportingFlag_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("on");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not-json") << "sentry" << false;
        QTest::newRow("array") << "[true]" << false;
        QTest::newRow("absent") << "{}" << false;
        QTest::newRow("bool-true") << R"({"sentry":true})" << true;
        QTest::newRow("text-TRUE") << R"({"sentry":"TRUE"})" << true;
        QTest::newRow("text-1") << R"({"sentry":"1"})" << true;
        QTest::newRow("text-Yes") << R"({"sentry":"Yes"})" << true;
        QTest::newRow("number") << R"({"sentry":2})" << true;
        QTest::newRow("text-no") << R"({"sentry":"no"})" << false;
        QTest::newRow("zero") << R"({"sentry":0})" << false;
        QTest::newRow("object") << R"({"sentry":{}})" << false;
    }

    void crashReportingFlag()
    {
        QFETCH(QString, answer);
        QFETCH(bool, on);
        QCOMPARE(FeatureMapX::getBool(FeatureMapX::parse(answer), FeatureFlag::sentry), on);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
