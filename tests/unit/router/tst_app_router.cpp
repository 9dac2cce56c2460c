/*
 * Exercises an AppRouter with no window and compares its stack after pushes, pops, overlays, back
 * requests and resets. kinds() flattens the stack into names, bottom first, so one comparison
 * covers both content and order, while overlay() builds the entries given to openOverlay(). The
 * ids that openOverlay() returns, or that are read from entries().back(), are the handles for
 * closing, dismissing, running actions and attaching views. The safePush() test alone reaches its
 * router through the service locator, so it registers one first.
 */
#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "support/test_support.h"
#include "unit/router/log_recorder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Sets just the two fields the tests vary. The id to use later is the one openOverlay() returns,
// not one read from this entry.
StackEntry overlay(StackEntryKind kind, bool dismissible = false)
{
    StackEntry e;
    e.kind = kind;
    e.dismissible = dismissible;
    return e;
}

// A page gives its route name. An overlay has no route, so its "kind" text stands in: Home, then
// Account, then a dialog gives "Home", "Account", "dialog".
QStringList kinds(const AppRouter& router)
{
    QStringList out;
    for (const StackEntry& e : router.entries())
        out << (e.route ? e.route->name() : e.toVariantMap().value("kind").toString());
    return out;
}
} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT
private slots:
    // Counts rather than names: each table route is pushed once, on top of the initial Home. With
    // 38 routes, 30 go in by path and 8 as objects, so the depth ends at 39.
    void startsAtHomeAndEveryRouteCanBePushed()
    {
        AppRouter router;
        QCOMPARE(kinds(router), QStringList{"Home"});
        // The first page cannot be popped, so the stack is never left empty by pop().
        QVERIFY(!router.pop());
        for (const RouteDefinition& def : RouteTable::all()) {
            if (def.defaultArgs())
                router.pushPath(def.path);
        }
        // These routes have required arguments and no defaults, so the loop passes them over. A
        // new route of that sort needs a push here too, or the depth check fails.
        router.push(routes::ConfirmEmail("a@b.c", {}, AuthFlow::signUp));
        router.push(routes::CreatePassword("a@b.c", AuthFlow::signUp, "1"));
        router.push(routes::SignInPassword("a@b.c"));
        router.push(routes::ResetPassword("a@b.c", "1"));
        router.push(routes::DeviceLimitReached({}));
        router.push(routes::PrivateServerLocation({}, "", nullptr));
        router.push(routes::PrivateServerDetails({}));
        router.push(routes::PrivateServerDeploy("s"));
        QCOMPARE(router.depth(), 1 + RouteTable::all().size());
        QCOMPARE(router.topRouteName(), QString("PrivateServerDeploy"));
    }

    // The one way back: a guarding page decides, an overlay closes only when dismissible, any
    // other page is popped, the first page stays.
    void backRequests()
    {
        AppRouter router;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject { property bool guard: true; property int asked: 0\n"
                          "function handleBack(): bool { asked += 1; return guard } }",
                          QUrl("qrc:/test/GuardingPage.qml"));
        // Locals are destroyed in reverse order, so the page objects go before the component and
        // the engine that made them.
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));

        router.push(routes::Logs());
        router.push(routes::Support());
        // The view is tied to the entry by id; that is how requestBack() gets from the top entry
        // to the handleBack() of its page.
        router.attachView(router.entries().back().id, page.get());
        // True means the request was dealt with, not that something was popped: the guard answered
        // true and the stack is unchanged.
        QVERIFY(router.requestBack());
        QCOMPARE(kinds(router), (QStringList{"Home", "Logs", "Support"}));
        QCOMPARE(page->property("asked").toInt(), 1);

        // Above it, a dialog that cannot be dismissed stays and the page is not asked; a
        // dismissible sheet closes.
        const int dialog = router.openOverlay(overlay(StackEntryKind::dialog));
        QVERIFY(!router.requestBack());
        QVERIFY(router.entry(dialog));
        router.closeEntry(dialog);
        const int sheet = router.openOverlay(overlay(StackEntryKind::bottomSheet, true));
        QVERIFY(router.requestBack());
        QVERIFY(!router.entry(sheet));
        // The count is still 1 because the sheet used up the request before it could reach the
        // guard below.
        QCOMPARE(page->property("asked").toInt(), 1);

        // A guard that fails keeps its page.
        QQmlComponent broken(&engine);
        broken.setData("import QtQml\nQtObject { function handleBack(): bool { throw new Error(\"broken\") } }",
                       QUrl("qrc:/test/BrokenGuard.qml"));
        std::unique_ptr<QObject> brokenPage(broken.create());
        QVERIFY(brokenPage);
        router.push(routes::Logs());
        router.attachView(router.entries().back().id, brokenPage.get());
        // Here the result is false, since the guard threw and nothing handled the request. The
        // four entries are Home, Logs, Support and the second Logs.
        QVERIFY(!router.requestBack());
        QCOMPARE(router.depth(), 4);
        // pop() does not consult the guard, so it removes even a page whose guard throws. Support,
        // with its working guard, is on top again.
        router.pop();

        // The page lets it go; a page without a guard is popped; the first page stays.
        page->setProperty("guard", false);
        QVERIFY(router.requestBack());
        QCOMPARE(page->property("asked").toInt(), 2);
        // Logs had no view attached, so there is no guard to ask and it is popped at once. The
        // next request finds Home alone and returns false.
        QVERIFY(router.requestBack());
        QVERIFY(!router.requestBack());
        QCOMPARE(kinds(router), QStringList{"Home"});
    }

    void pushingDownloadLinksByObjectOrPath()
    {
        AppRouter router;
        router.push(routes::DownloadLinks());
        router.pushPath(RouteTable::byName("DownloadLinks")->path);
        router.pushPath("/report-issue");
        // The same page may lie on the stack twice: a push adds an entry even when an equal one is
        // already on top.
        QCOMPARE(kinds(router), (QStringList{"Home", "DownloadLinks", "DownloadLinks", "ReportIssue"}));
        // Opened by path, the page still gets both keys, each with an invalid QVariant, rather
        // than an empty map.
        QCOMPARE(router.entries().back().properties, (QVariantMap{{"description", QVariant()}, {"type", QVariant()}}));
    }

    void pushFutureCompletesWithTheResultOnPop()
    {
        AppRouter router;
        // The future belongs to this one entry and stays open as long as the page does. pop()
        // finishes it with the given value before returning, so no event loop is needed.
        QFuture<QVariant> done = router.push(routes::Language());
        QVERIFY(!done.isFinished());
        QVERIFY(router.pop(QVariant("fa_IR")));
        QVERIFY(done.isFinished());
        QCOMPARE(done.result(), QVariant("fa_IR"));
    }

    void safePushCompletesOnCloseAndSwallowsErrors()
    {
        TestEnvironment env;
        auto logs = recordLogs();
        // The locator builds the router at the first get() and must hand back that same one
        // afterwards, or the checks would look at a different stack than safePush() used.
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        QFuture<QVariant> done = safePush(routes::Support());
        QVERIFY(!done.isFinished());
        QCOMPARE(sl().get<AppRouter>()->topRouteName(), QString("Support"));
        // Closing by id finishes the future just as pop() does, so a caller waiting on the page is
        // released either way.
        QVERIFY(sl().get<AppRouter>()->closeEntry(sl().get<AppRouter>()->entries().back().id));
        QVERIFY(done.isFinished());

        // A PageRoute made from a bare name carries no arguments. The error is logged instead of
        // thrown, and the future comes back finished so that a waiting caller does not hang.
        QFuture<QVariant> broken = safePush(PageRoute("ConfirmEmail"));
        QVERIFY(broken.isFinished());
        QVERIFY(logs->contains("Navigation error | Missing required arguments for route ConfirmEmail"));
        QCOMPARE(sl().get<AppRouter>()->depth(), 1);

        // With the registration gone the lookup itself fails, and that error takes the same path:
        // logged, with a finished future.
        sl().reset();
        QVERIFY(safePush(routes::Support()).isFinished());
        QVERIFY(logs->contains("Navigation error | No service is registered"));
    }

    void overlaysCloseExactlyThemselves()
    {
        AppRouter router;
        router.push(routes::Account());
        const int dialog = router.openOverlay(overlay(StackEntryKind::dialog));
        QCOMPARE(kinds(router), (QStringList{"Home", "Account", "dialog"}));

        // A second press of the same "ok" must not close the page beneath.
        QVERIFY(router.closeEntry(dialog));
        // A closed id matches nothing any more, so the call returns false instead of falling
        // through to the top entry.
        QVERIFY(!router.closeEntry(dialog));
        QCOMPARE(kinds(router), (QStringList{"Home", "Account"}));

        // A page opened from a dialog lies above it; closing the dialog leaves the page.
        const int sheet = router.openOverlay(overlay(StackEntryKind::bottomSheet, true));
        router.push(routes::Support());
        QVERIFY(router.closeEntry(sheet));
        QCOMPARE(kinds(router), (QStringList{"Home", "Account", "Support"}));

        // Tapping outside closes only dismissible overlays.
        const int modal = router.openOverlay(overlay(StackEntryKind::dialog));
        const int sheet2 = router.openOverlay(overlay(StackEntryKind::bottomSheet, true));
        QVERIFY(router.dismiss(sheet2));
        QVERIFY(!router.dismiss(modal));
        // Unlike dismiss(), pop() ignores the dismissible flag, so it removes the modal dialog
        // that was left on top.
        QVERIFY(router.pop());
        QCOMPARE(router.topRouteName(), QString("Support"));
        QCOMPARE(kinds(router).last(), QString("Support"));
    }

    void closingAPage()
    {
        AppRouter router;
        // The first page is protected from closing by id as well as from pop().
        QVERIFY(!router.closeEntry(router.entries().front().id));
        router.push(routes::Account());
        const int account = router.entries().back().id;
        const int dialog = router.openOverlay(overlay(StackEntryKind::dialog));
        // closed() gives a future for an entry that is already open, so code that did not open the
        // dialog can wait for it too.
        QFuture<QVariant> dialogClosed = router.closed(dialog);
        router.push(routes::Support());
        QVERIFY(!router.closeEntry(account)); // another page lies above it
        QVERIFY(router.pop());
        QVERIFY(router.closeEntry(account)); // its dialog closes with it
        QVERIFY(dialogClosed.isFinished());
        QCOMPARE(kinds(router), QStringList{"Home"});
    }

    void actionsRunUntilTheirDialogCloses()
    {
        AppRouter router;
        int runs = 0;
        StackEntry e = overlay(StackEntryKind::dialog);
        // The action receives the entry's id and closes the very entry that holds it, so
        // runAction() must cope with that entry vanishing during the call.
        e.actions.push_back([&](int id) {
            ++runs;
            router.closeEntry(id);
        });
        const int id = router.openOverlay(std::move(e));
        // The first call runs the action and closes the dialog. The later ones find no entry with
        // this id and do nothing, hence one run and only Home left.
        router.runAction(id, 0);
        router.runAction(id, 0);
        router.runAction(id, 5);
        QCOMPARE(runs, 1);
        QCOMPARE(router.depth(), 1);
    }

    void resetToReplacesTheStackAndReleasesWaiters()
    {
        AppRouter router;
        QFuture<QVariant> waiting = router.push(routes::Logs());
        // One signal stands for the whole replacement, however many pages go or come.
        QSignalSpy reset(&router, &AppRouter::stackReset);
        router.resetTo({routes::Home(), routes::ReportIssue("#abc")});
        QCOMPARE(reset.size(), 1);
        QVERIFY(waiting.isFinished());
        QCOMPARE(kinds(router), (QStringList{"Home", "ReportIssue"}));
        // ResetPassword lacks its arguments. The error is raised before the stack is touched, so
        // the two entries from the previous reset remain.
        QVERIFY_THROWS_EXCEPTION(RouteError, router.resetTo({PageRoute("ResetPassword")}));
        QCOMPARE(router.depth(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
