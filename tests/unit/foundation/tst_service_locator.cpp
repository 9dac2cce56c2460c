/*
 * Exercises the service locator through the one instance behind sl(): eager, lazy and asynchronous
 * registration, then lookup by type. That instance is shared by the tests, so init() resets it
 * before each of them and no registration carries over. Identity is judged by comparing raw
 * pointers, failure by the exception type.
 */
#include "core/common/service_locator.h"

#include <QPromise>
#include <QtTest>

namespace {
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {
    int value = 7;
};
struct Counted {
    static inline int made = 0;
    Counted() { ++made; }
};
} // namespace

class TestServiceLocator : public QObject {
    Q_OBJECT
private slots:
    void init() { sl().reset(); }

    void eagerSingletonIsStoredUnchanged()
    {
        auto d = std::make_shared<Derived>();
        sl().registerSingleton<Derived>(d);
        QCOMPARE(sl().get<Derived>().get(), d.get());
    }

    void lazySingletonIsMadeOnceOnFirstLookup()
    {
        // The counter is static and outlives a test, so it is zeroed before the registration whose
        // calls it counts.
        Counted::made = 0;
        sl().registerLazySingleton<Counted>([] { return std::make_shared<Counted>(); });
        QCOMPARE(Counted::made, 0);
        auto a = sl().get<Counted>();
        auto b = sl().get<Counted>();
        QCOMPARE(Counted::made, 1);
        QCOMPARE(a.get(), b.get());
    }

    void asyncSingletonIsReadyWhenItsFactoryCompletes()
    {
        QPromise<std::shared_ptr<Derived>> promise;
        bool started = false;
        // The factory has already run when the registration returns, as `started` shows; until its
        // future completes, a plain get() throws.
        sl().registerSingletonAsync<Derived>([&] {
            started = true;
            return promise.future();
        });
        QVERIFY(started);
        QVERIFY_THROWS_EXCEPTION(ServiceNotReady, sl().get<Derived>());
        // Taken while the promise is still open, so this future has to complete later.
        auto later = sl().getAsync<Derived>();
        promise.start();
        auto d = std::make_shared<Derived>();
        promise.addResult(d);
        promise.finish();
        QTRY_VERIFY(later.isFinished());
        QCOMPARE(later.result().get(), d.get());
        QCOMPARE(sl().get<Derived>().get(), d.get());
    }

    void lookupIsByExactType()
    {
        sl().registerSingleton<Derived>(std::make_shared<Derived>());
        QVERIFY(sl().isRegistered<Derived>());
        // Derived inherits from Base, yet registering it does not answer for Base.
        QVERIFY(!sl().isRegistered<Base>());
        QVERIFY_THROWS_EXCEPTION(ServiceNotRegistered, sl().get<Base>());
        QVERIFY_THROWS_EXCEPTION(ServiceNotRegistered, sl().get<Counted>());
    }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "tst_service_locator.moc"
