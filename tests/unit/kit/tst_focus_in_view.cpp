// The keyboard focus keeps its control on screen: the areas around it scroll just far enough,
// innermost first, and a pointer press leaves them where they are.
#include "core/widgets/focus_in_view.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
// A list 300 high: twenty rows of 50, a row taller than the list, then a strip that scrolls
// sideways, six cells of 100 in 200. A last control sits on the list itself, not on its content.
constexpr char kScene[] = R"(
import QtQuick
Item {
    width: 200; height: 300
    Flickable {
        id: list
        objectName: "list"
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: 200
            Repeater { model: 20; Rectangle { objectName: "row" + index; width: 200; height: 50; activeFocusOnTab: true } }
            Rectangle { objectName: "tall"; width: 200; height: 400; activeFocusOnTab: true }
            Flickable {
                objectName: "strip"
                width: 200; height: 50
                contentWidth: 600
                Row { Repeater { model: 6; Rectangle { objectName: "cell" + index; width: 100; height: 50; activeFocusOnTab: true } } }
            }
        }
        Rectangle { objectName: "onTheList"; parent: list; y: 100; width: 20; height: 20; activeFocusOnTab: true }
    }
}
)";
} // namespace

class TestFocusInView : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_scene;

    QQuickItem* item(const char* name) const { return findItem(m_scene.get(), QLatin1String(name)); }
    double contentY() const { return item("list")->property("contentY").toDouble(); }

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(200, 300);
        QQmlComponent component(&m_engine);
        component.setData(kScene, QUrl());
        m_scene.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(m_scene, qPrintable(component.errorString()));
        m_scene->setParentItem(m_window->contentItem());
        FocusInView::install(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        m_scene.reset();
        m_window.reset();
    }

    // Each step focuses a control from where the one before left the list.
    void keyboardFocusScrollsItIntoView_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("listAt");
        QTest::addColumn<double>("stripAt");
        // Below: its bottom edge comes up to the margin.
        QTest::newRow("below") << QStringList{"row12"} << 650.0 - 300 + FocusInView::kMargin << 0.0;
        // Above, after that: its top edge comes down to the margin.
        QTest::newRow("above") << QStringList{"row12", "row2"} << 100.0 - FocusInView::kMargin << 0.0;
        QTest::newRow("shown already") << QStringList{"row1"} << 0.0 << 0.0;
        QTest::newRow("taller than the list: its top") << QStringList{"tall"} << 1000.0 - FocusInView::kMargin << 0.0;
        // Inside the strip, which scrolls sideways first; the list stops at its end.
        QTest::newRow("nested") << QStringList{"cell4"} << 1450.0 - 300 << 500.0 - 200 + FocusInView::kMargin;
        QTest::newRow("not on the content") << QStringList{"row12", "onTheList"} << 650.0 - 300 + FocusInView::kMargin
                                            << 0.0;
    }
    void keyboardFocusScrollsItIntoView()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, listAt);
        QFETCH(double, stripAt);
        for (const QString& name : steps) {
            item(qPrintable(name))->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(item(qPrintable(name))->hasActiveFocus());
        }
        QCOMPARE(contentY(), listAt);
        QCOMPARE(item("strip")->property("contentX").toDouble(), stripAt);
    }

    void tabWalksTheListInView()
    {
        item("row0")->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 1; i < 20; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QQuickItem* row = item(qPrintable(QStringLiteral("row%1").arg(i)));
            QVERIFY(row->hasActiveFocus());
            const QRectF shown = row->mapRectToItem(item("list"), QRectF(0, 0, row->width(), row->height()));
            QVERIFY2(shown.top() >= 0 && shown.bottom() <= 300, qPrintable(QStringLiteral("row%1").arg(i)));
        }
    }

    // A row within the margin of the list's lower edge keeps its place when a press focuses it.
    void pointerFocusLeavesTheView()
    {
        QQuickItem* row = item("row5");
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(100, 290));
        row->forceActiveFocus(Qt::MouseFocusReason);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(100, 290));
        QVERIFY(row->hasActiveFocus());
        QCOMPARE(contentY(), 0.0);
    }
};

QTEST_MAIN(TestFocusInView)
#include "tst_focus_in_view.moc"
