/*
 * Drives the view helpers through small QML documents built from strings, so that they are checked
 * from the side QML sees. The first test calls the C++ functions and reads what bindings and
 * signal handlers made of the calls. The second sends synthetic key events to a real window and
 * counts the shortcut's signal. In both, the import path for the Halvix module is set on the
 * engine before the component gets its text.
 */
#include "core/extensions/enter_key_shortcut.h"
#include "core/extensions/snack_bar_service.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// The C++ side of the snack bar, the busy overlay and the Enter-key shortcut, as QML
// reaches them.
class TestViewHelpers : public QObject {
    Q_OBJECT
private slots:
    void snackBarsAndOverlayReachQml()
    {
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        // The signal handlers leave the text in "last" and its kind in "lastWasError", while
        // "busy" and "duration" are bindings, so each C++ call can be checked by reading a
        // property.
        component.setData("import QtQuick\nimport Halvix\nItem {\n"
                          "  property string last\n  property bool lastWasError\n"
                          "  property bool busy: BusyState.visible\n"
                          "  property int duration: SnackBar.durationMs\n"
                          "  Connections { target: SnackBar\n"
                          "    function onShowSnackBar(text) { last = text; lastWasError = false }\n"
                          "    function onShowSnackBarError(text) { last = text; lastWasError = true } }\n}",
                          QUrl("qrc:/helpers.qml"));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("duration").toInt(), 5000);

        SnackBarExtensions::showSnackBarError("Server unreachable");
        QCOMPARE(view->property("last").toString(), "Server unreachable");
        QVERIFY(view->property("lastWasError").toBool());
        SnackBarExtensions::showSnackBar("Saved");
        QVERIFY(!view->property("lastWasError").toBool());

        // Nothing waits between call and check, so the visible flag has to reach the binding
        // before the call returns.
        DialogExtensions::showLoadingDialog();
        QVERIFY(view->property("busy").toBool());
        DialogExtensions::hideLoadingDialog();
        QVERIFY(!view->property("busy").toBool());
    }

    void enterSubmitsTheForm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("submits");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true;
        // An auto-repeated press submits just as a first press does.
        QTest::newRow("held down") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << true;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false;
        // The keypad flag is accepted on its own, so this row shows that Ctrl still blocks the key
        // when both are set.
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false << false;
        QTest::newRow("other key") << int(Qt::Key_A) << int(Qt::NoModifier) << false << false;
    }
    void enterSubmitsTheForm()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, submits);

        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Halvix\nWindow {\n  width: 200; height: 100; visible: true\n"
                          "  EnterKeyShortcut { objectName: 'shortcut'; anchors.fill: parent; focus: true\n"
                          "    TextInput { objectName: 'field'; focus: true; width: 100; height: 20 } }\n}",
                          QUrl("qrc:/form.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // An item gets active focus only once its window is active, so the test waits for that
        // before it sends a key.
        window->requestActivate();
        auto* field = root->findChild<QQuickItem*>("field");
        QTRY_VERIFY(field->hasActiveFocus());

        auto* shortcut = root->findChild<EnterKeyShortcut*>("shortcut");
        QSignalSpy entered(shortcut, &EnterKeyShortcut::entered);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        // sendEvent delivers the event before it returns, so the signal count is final on the next
        // line, also for the rows that expect none.
        QCoreApplication::sendEvent(window, &press);
        QCOMPARE(entered.size(), submits ? 1 : 0);
    }
};

QTEST_MAIN(TestViewHelpers)
#include "tst_view_helpers.moc"
