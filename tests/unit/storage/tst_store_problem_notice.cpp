#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "core/services/db/store_error.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/local_storage/store_problem_notice.h"
#include "halvix_app/startup.h"
#include "support/test_support.h"

#include <QQuickWindow>
#include <QtTest>

// The dialog about a store that could not be opened waits for the window's first frame, so
// that it lands above whatever the first page opened on its own; it is shown once.
class TestStoreProblemNotice : public QObject {
    Q_OBJECT
private slots:
    void shownOnceAboveTheFirstPage()
    {
        TestEnvironment env;
        auto storage = std::make_shared<LocalStorageService>([](const QString&) -> std::shared_ptr<Store> {
            throw StoreError("failed to create store: cannot open environment: Permission denied");
        });
        storage->init().waitForFinished();
        sl().registerSingleton<LocalStorageService>(storage);
        auto router = std::make_shared<AppRouter>();
        sl().registerSingleton<AppRouter>(router);

        QQuickWindow window;
        StoreProblemNotice::showAfterFirstFrame(&window);
        router->pushPath("/intro"); // what the first page opens right after it is built
        QCOMPARE(router->depth(), 2);
        window.resize(100, 100);
        window.show();
        QTRY_COMPARE(router->depth(), 3);
        const StackEntry& top = router->entries().back();
        QCOMPARE(top.kind, StackEntryKind::dialog);
        QVERIFY(top.properties.value("content").toString().contains("Permission denied"));

        window.update();
        QTest::qWait(100);
        QCOMPARE(router->depth(), 3);
        QVERIFY(!StoreProblemNotice::showFromRegistry());
    }

    // A data directory that cannot be made (or written): start-up still registers the router,
    // logging goes to the console, and the user is told why nothing is stored.
    void dataDirectoryThatCannotBeMadeIsTold()
    {
        TestEnvironment env;
        QFile blocker(env.dataHome());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        std::vector<Startup::Registration> registrations = Startup::serviceRegistrations();
        registrations.erase(registrations.begin() + 3, registrations.end()); // up to the router
        Startup::initializeApp(registrations);
        QVERIFY(sl().isRegistered<AppRouter>());
        QVERIFY(!sl().get<LocalStorageService>()->isOpen());
        QVERIFY(StoreProblemNotice::showFromRegistry());
        const StackEntry& top = sl().get<AppRouter>()->entries().back();
        QCOMPARE(top.kind, StackEntryKind::dialog);
        QVERIFY(top.properties.value("content").toString().contains(env.dataHome()));
    }
};

QTEST_MAIN(TestStoreProblemNotice)
#include "tst_store_problem_notice.moc"
