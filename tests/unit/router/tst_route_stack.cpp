/*
 * Shows the router's stack in a real window and checks what can be seen, tapped and typed. Each
 * test starts with a fresh service locator, a router holding the support page, and a view of
 * RouteStack.qml. Tests change the router directly or through AppDialog and CensoredDialog, then
 * look for items by object name and send input to the window. Router changes are visible at once,
 * but the view follows with transitions, so checks on the view mostly poll while checks on the
 * router do not.
 */
#include "core/common/service_locator.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/router/censored_dialog.h"
#include "core/localization/i18n.h"
#include "core/widgets/kit_setup.h"
#include "features/vpn/vpn_status_notifier.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

// The view of the router's stack: what the user sees and taps.
class TestRouteStack : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after the environment so that it is destroyed first even if cleanup() has not run.
    std::unique_ptr<QQuickView> m_view;

    // Looked up on each call, because each test registers a new router and a kept reference would
    // dangle.
    AppRouter& router() { return *sl().get<AppRouter>(); }
    // Finds an item whether it is visible or not, so a null result means it does not exist. Use
    // shown() to ask what the user sees.
    QQuickItem* find(const QString& name) const { return m_view->rootObject()->findChild<QQuickItem*>(name); }
    // The visible object of that name on top (dialogs of lower pages are hidden with them).
    QQuickItem* shown(const QString& name) const { return shownIn(m_view->rootObject(), name); }
    // Depth-first search in child order. isVisible() also reflects the parents, so a hidden item
    // ends the search of its whole branch, and the first match wins.
    static QQuickItem* shownIn(QQuickItem* item, const QString& name)
    {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = shownIn(child, name))
                return found;
        return nullptr;
    }
    // A null item fails the test, but the check returns from this helper only and the caller
    // carries on.
    void tap(QQuickItem* item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    void tapAt(QPoint p) { QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, p); }
    void settle() { QTest::qWait(450); } // longer than every transition

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        // Registered before the view loads, since the view shows whatever stack this router holds.
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        // The stack's mechanics are tested under the support page, which has no state holder
        // of its own; the home page is a full screen with holders of its own.
        router().resetTo({routes::Support()});
        m_view = std::make_unique<QQuickView>();
        // The kit goes into the engine before the source is set, because the QML loaded next is
        // resolved against that engine.
        installKit(*m_view->engine());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // The tests use fixed points and heights worked out from this size, such as the sheet's
        // 0.75 of 800, so a change here affects them.
        m_view->resize(390, 800);
        m_view->setSource(QUrl("qrc:/qt/qml/Halvix/halvix_app/RouteStack.qml"));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->show();
        // Mouse and key events are sent to the window, so it has to be on screen before a test
        // starts.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY(shown("support.screen"));
    }
    void cleanup()
    {
        // The view goes first, while the router and the services it shows still exist.
        m_view.reset();
        m_env.reset();
    }

    void okClosesOnlyTheDialog()
    {
        router().push(routes::SplitTunnelingInfo());
        // Lets the page finish sliding in, so that the dialog opens over a page at rest.
        settle();
        AppDialog::errorDialog(router(), "Title", "<b>not markup</b>");
        QTRY_VERIFY(shown("appAlertDialog"));
        // The point is worked out once, because after the first tap the button may be gone and
        // could not be asked for its position.
        const QPoint ok = shown("dialogAction0")->mapToScene(QPointF(4, 4)).toPoint();
        tapAt(ok);
        tapAt(ok); // a second tap lands on the page, not on a route
        QTRY_VERIFY(!shown("appAlertDialog"));
        QCOMPARE(router().topRouteName(), QString("SplitTunnelingInfo"));
        // Support and SplitTunnelingInfo remain, so neither tap popped a page.
        QCOMPARE(router().depth(), 2);
        QVERIFY(shown("splitTunnelingInfo.screen"));

        // A tap outside does not close it; its own action runs instead of a pop.
        int pressed = 0;
        // An action passed in replaces the default closing one. It only counts, so the dialog must
        // still be there after both taps.
        AppDialog::dialog(router(), "T", "C", QString("Retry"), [&](int) { ++pressed; });
        QTRY_VERIFY(shown("appAlertDialog"));
        tapAt(QPoint(10, 10));
        tap(shown("dialogAction0"));
        QCOMPARE(pressed, 1);
        QVERIFY(shown("appAlertDialog"));
    }

    // A dialog takes the keyboard on its first button, keeps Tab and Shift+Tab among its own
    // buttons, and gives the focus back to the control that opened it.
    void dialogHoldsTheKeyboard()
    {
        // Key events and the active focus item depend on the window being active, not merely
        // visible.
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // Puts the focus on some control of the page. Which one does not matter, only that it is
        // the same one at the end.
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QQuickItem* opener = m_view->activeFocusItem();
        QVERIFY(opener);
        int kept = 0;
        // The first button only counts, so the dialog outlives a Return on it. The second closes
        // the entry whose id it is given.
        const int id = AppDialog::customDialog(router(), {}, {{"first", [&](int) { ++kept; }}, {"second", [&](int entry) {
                                                                  router().closeEntry(entry);
                                                              }}});
        QTRY_VERIFY(shown("dialogAction1"));
        QCOMPARE(m_view->activeFocusItem(), shown("dialogAction0"));
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(kept, 1);
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(m_view->activeFocusItem(), shown("dialogAction1"));
        // Tab on the last of the two buttons wraps to the first, and Shift+Tab from there wraps
        // back to the last, so the focus does not reach the page below.
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(m_view->activeFocusItem(), shown("dialogAction0"));
        QTest::keyClick(m_view.get(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(m_view->activeFocusItem(), shown("dialogAction1"));
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QVERIFY(!router().entry(id));
        // The entry is gone at once, but the focus returns only as the view follows, hence the
        // polling.
        QTRY_COMPARE(m_view->activeFocusItem(), opener);
    }

    // A field of a dialog that asks for the focus has it once the dialog is shown, and takes
    // typing at once.
    void dialogFieldTakesTyping()
    {
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // Made with the view's own engine, as its object becomes part of that view's scene.
        QQmlComponent content(m_view->engine());
        content.setData("import QtQuick\nimport Halvix\nAppTextField { objectName: \"aliasField\"; autofocus: true }",
                        QUrl("qrc:/test/AliasContent.qml"));
        QVERIFY2(content.isReady(), qPrintable(content.errorString()));
        AppDialog::customDialog(router(), {QVariant::fromValue(&content), {}}, {{"save", [](int) {}}});
        QTRY_VERIFY(shown("aliasField"));
        // Nothing is tapped first. The exact text "ab" shows that the field had the focus before
        // the first key and lost none.
        QTest::keyClick(m_view.get(), 'a');
        QTest::keyClick(m_view.get(), 'b');
        QCOMPARE(shown("aliasField")->property("text").toString(), QString("ab"));
    }

    void customDialogButtonsInOrder()
    {
        QList<int> pressed;
        const int id = AppDialog::customDialog(
            router(), {QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"), {{"routeName", "body"}}},
            {{"first", [&](int) { pressed << 0; }, DialogAction::Style::muted}, {"second", [&](int entry) {
                  pressed << 1;
                  router().closeEntry(entry);
              }}});
        QTRY_VERIFY(shown("appCustomDialog"));
        QVERIFY(shown("routePlaceholder_body"));
        QCOMPARE(shown("dialogAction0")->property("text").toString(), QString("first"));
        // Each button has its own look: the muted one does not take the link colour.
        QVERIFY(shown("dialogAction0")->property("color") != shown("dialogAction1")->property("color"));
        // Polled because the buttons get their places from the layout, which may come after they
        // first become visible.
        QTRY_VERIFY(shown("dialogAction0")->x() < shown("dialogAction1")->x());
        // The first action leaves the dialog open, so the second button can still be tapped. The
        // list records both the order and that each ran once.
        tap(shown("dialogAction0"));
        tap(shown("dialogAction1"));
        QCOMPARE(pressed, (QList<int>{0, 1}));
        QTRY_VERIFY(!shown("appCustomDialog"));
        QVERIFY(!router().entry(id));
    }

    void bottomSheetIsCappedAndClosesOnTapOutside()
    {
        const int id = AppDialog::showAppBottomSheet(router(), "Sheet", {});
        QTRY_VERIFY(shown("bottomSheetBody"));
        // The sheet takes three quarters of the window: 600 of 800, so its top edge is at y = 200.
        QCOMPARE(shown("bottomSheetBody")->height(), 0.75 * 800);

        // Dragged down, it stops at 0.85 of its full height.
        QPoint p(195, 800 - 600 + 20);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, p);
        // Thirty moves of 10 pixels make 300. Unchecked, that would shrink the sheet from 600 to
        // 300, but it stops at 0.85 of 600, which is 510.
        for (int i = 0; i < 30; ++i) {
            p.ry() += 10;
            QTest::mouseMove(m_view.get(), p, 5);
        }
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, p);
        QCOMPARE(shown("bottomSheetBody")->height(), 0.85 * 0.75 * 800);
        QVERIFY(router().entry(id));

        // The top edge is now at 800 - 510 = 290, so y = 50 is well outside the sheet.
        tapAt(QPoint(195, 50));
        QTRY_VERIFY(!shown("bottomSheetBody"));
        QVERIFY(!router().entry(id));
        QCOMPARE(router().depth(), 1);
    }

    void censoredDialogClosesWhenConnected()
    {
        // The future is already finished when the dialog receives it, so the failure needs no
        // waiting on a real tunnel.
        auto failing = [] { return QtFuture::makeReadyFuture(Result<QString>(fail("boom", "Could not connect"))); };
        CensoredDialog* dialog = CensoredDialog::show(router(), failing);
        QSignalSpy snack(dialog, &CensoredDialog::snackBarRequested);
        QTRY_VERIFY(shown("censoredDialog"));
        // The second button starts the tunnel. When that fails, the message leaves through a
        // signal and the dialog closes, so the user sees it on the page.
        tap(shown("dialogAction1"));
        QTRY_COMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), QString("Could not connect"));
        QTRY_VERIFY(!shown("censoredDialog"));

        // Started: stays open until the status stream reports connected, from wherever the
        // tunnel connects; a stream error in between keeps the last known status.
        int starts = 0;
        VPNStatusNotifier statuses(nullptr);
        dialog = CensoredDialog::show(
            router(),
            [&] {
                ++starts;
                return QtFuture::makeReadyFuture(Result<QString>(QString()));
            },
            &statuses);
        // Taken while the dialog exists; the later checks use this future and the router and do
        // not touch the dialog pointer once it has closed.
        QFuture<QVariant> closed = dialog->closed();
        QTRY_VERIFY(shown("censoredDialog"));
        tap(shown("dialogAction1"));
        QCOMPARE(starts, 1);
        statuses.onStatus(HalvixStatus{VPNStatus::connecting, {}});
        statuses.onStreamError(QStringLiteral("unreadable message"));
        // Gives the event loop time to act, so that a dialog wrongly closed by "connecting" or by
        // the error would be noticed.
        QTest::qWait(50);
        QVERIFY(shown("censoredDialog"));
        QVERIFY(!closed.isFinished());
        statuses.onStatus(HalvixStatus{VPNStatus::connected, {}});
        // The entry closes within the status call itself; only its disappearance from the screen
        // takes longer.
        QVERIFY(closed.isFinished());
        QTRY_VERIFY(!shown("censoredDialog"));
        statuses.onStreamError(QStringLiteral("after closing")); // no dialog to reach any more

        // A tap outside closes it, as "continue_without_vpn" does.
        closed = CensoredDialog::show(router(), {})->closed();
        QTRY_VERIFY(shown("censoredDialog"));
        tapAt(QPoint(195, 20));
        QVERIFY(closed.isFinished());
        QCOMPARE(router().depth(), 1);
    }

    void settingSlidesInFromTheLeft()
    {
        auto* stack = find("routeStackView");
        router().push(routes::Setting());
        QTRY_VERIFY(shown("setting.screen"));
        // The item is kept so that its position can still be followed after the pop, when it is no
        // longer the current one.
        QQuickItem* page = stack->property("currentItem").value<QQuickItem*>();
        // Has to catch the page on its way, so there is no settle() before it. The margin of 1
        // keeps rounding near the resting place from counting as movement.
        QTRY_VERIFY(page->x() < -1);
        QTRY_COMPARE(page->x(), 0.0);
        router().pop();
        QTRY_VERIFY(page->x() < -1);
        QTRY_VERIFY(!shown("setting.screen"));

        router().push(routes::Logs());
        page = stack->property("currentItem").value<QQuickItem*>();
        // An ordinary page comes from the other side, so its x starts positive where Setting's was
        // negative.
        QTRY_VERIFY(page->x() > 1);
        QTRY_COMPARE(page->x(), 0.0);
    }

    void dialogsFromQml()
    {
        QQmlComponent caller(m_view->engine());
        // Both functions return the id of the entry they open, so the C++ side can follow it. The
        // AppRouter used in QML must be the very router the test looks at.
        caller.setData(R"(
            import QtQuick
            import Halvix
            QtObject {
                property var pressed: []
                function plain() { return AppDialog.dialog("T", "C") }
                function custom() {
                    return AppDialog.customDialog(null, [
                        { text: "keep", onPressed: function(id) { pressed.push("keep") } },
                        { text: "close", onPressed: function(id) { pressed.push("close"); AppRouter.closeEntry(id) } } ])
                }
            })", QUrl("qrc:/test/Caller.qml"));
        std::unique_ptr<QObject> obj(caller.create());
        QVERIFY2(obj, qPrintable(caller.errorString()));

        QVariant id;
        // An untyped QML function returns a QVariant, so the return argument has to be one too.
        QMetaObject::invokeMethod(obj.get(), "plain", Q_RETURN_ARG(QVariant, id));
        QVERIFY(router().entry(id.toInt()));
        QTRY_VERIFY(shown("appAlertDialog"));
        // Called with a title and text only, the dialog gets a single translated "ok" button that
        // closes it.
        QCOMPARE(shown("dialogAction0")->property("text").toString(), i18n("ok"));
        tap(shown("dialogAction0"));
        QVERIFY(!router().entry(id.toInt()));
        QCOMPARE(router().depth(), 1);

        QMetaObject::invokeMethod(obj.get(), "custom", Q_RETURN_ARG(QVariant, id));
        QTRY_VERIFY(shown("appCustomDialog"));
        QTRY_VERIFY(shown("dialogAction1"));
        // "keep" does not close the dialog, so "close" is still there for the second tap, and both
        // end up in the list in that order.
        tap(shown("dialogAction0"));
        tap(shown("dialogAction1"));
        QCOMPARE(obj->property("pressed").toStringList(), (QStringList{"keep", "close"}));
        QVERIFY(!router().entry(id.toInt()));
    }

    void fullScreenDialogRisesFromTheBottom()
    {
        router().push(routes::MacOSExtensionDialog());
        QQuickItem* page = find("routeStackView")->property("currentItem").value<QQuickItem*>();
        // Caught while rising, like the sliding pages above, but along y. The x of 0 afterwards
        // shows that it did not come in from the side.
        QTRY_VERIFY(page->y() > 1);
        QTRY_COMPARE(page->y(), 0.0);
        QCOMPARE(page->x(), 0.0);
    }

    void pageAboveADialogAndResetMirror()
    {
        router().push(routes::SplitTunnelingInfo());
        settle();
        // The id is kept because the dialog will later be closed from beneath another page.
        const int dialog = AppDialog::errorDialog(router(), "T", "C");
        QTRY_VERIFY(shown("appAlertDialog"));
        router().push(routes::Support());
        settle();
        QVERIFY(!shown("appAlertDialog")); // under the new page
        // Removes an entry from the middle of the stack. The pop then uncovers the lower page,
        // which must not bring its closed dialog back.
        router().closeEntry(dialog);
        router().pop();
        settle();
        QVERIFY(shown("splitTunnelingInfo.screen"));
        QVERIFY(!shown("appAlertDialog"));

        AppDialog::errorDialog(router(), "T", "C");
        router().resetTo({routes::Support(), routes::ReportIssue("#abc")});
        QTRY_VERIFY(shown("reportIssue.screen"));
        // Uses find() and not shown(), because after a reset the old dialog must be destroyed and
        // not merely hidden.
        QTRY_VERIFY(!find("appAlertDialog"));
        // The view keeps its own stack of pages, which has to match the router's two entries.
        QCOMPARE(find("routeStackView")->property("depth").toInt(), 2);
    }
};

// QQuickView needs a GUI application, so this test cannot use the GUI-less main.
QTEST_MAIN(TestRouteStack)
#include "tst_route_stack.moc"
