// The kit's spinner: its arc is drawn once into an image by the arc provider, and the arc only
// turns while the spinner is visible.
#include "core/widgets/arc_image_provider.h"
#include "core/widgets/kit_setup.h"
#include "support/test_support.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QtTest>

namespace {
// Searches all descendants and matches on part of the class name, since Qt has no public C++
// header for the animator type. Returns null when there is none, which the caller checks.
QObject* rotationOf(QObject* root)
{
    const auto all = root->findChildren<QObject*>();
    for (QObject* child : all) {
        if (QByteArray(child->metaObject()->className()).contains("RotationAnimator"))
            return child;
    }
    return nullptr;
}
} // namespace

class TestSpinner : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private slots:
    // Runs before each test function and each data row, so no row sees the environment of the one
    // before.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // A three-quarter ring from twelve o'clock clockwise to nine: the stroke in the colour at
    // the top, right, bottom and left, nothing in the top-left gap nor in the middle.
    void arcCoversThreeQuarters()
    {
        const QColor green(0x0A, 0x86, 0x38);
        const QImage arc = ArcImageProvider::render(QSize(72, 72), 16, green);
        QCOMPARE(arc.size(), QSize(72, 72));
        // A 16 px stroke inside 72 px has its middle on a circle of radius (72 - 16) / 2 = 28
        // around (36, 36). That puts the top at y = 36 - 28 = 8 and the right at x = 36 + 28 = 64.
        const QList<QPoint> stroked{{36, 8}, {64, 36}, {36, 64}, {8, 36}};
        for (const QPoint& p : stroked)
            QCOMPARE(arc.pixelColor(p).rgba(), green.rgba());
        // The same circle at 45 degrees up and left: 28 / sqrt(2) is about 19.8, and 36 - 19.8
        // rounds to 16. A full ring would paint (16, 16), so a clear pixel there proves the gap.
        const int gap = qRound(36 - 28 / std::sqrt(2.0));
        QCOMPARE(arc.pixelColor(gap, gap).alpha(), 0);
        QCOMPARE(arc.pixelColor(36, 36).alpha(), 0);
        QCOMPARE(arc.pixelColor(0, 0).alpha(), 0);
        QVERIFY(ArcImageProvider::render(QSize(), 4, green).isNull());
    }

    // An id is a stroke in thousandths of the width, a slash, and a hex colour with optional
    // leading alpha. An invalid QSize() means "no size asked" in the requested column and "no
    // image expected" in the size column.
    void providerReadsStrokeAndColour_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("top");
        QTest::newRow("opaque") << "222/0a8638" << QSize(72, 72) << QSize(72, 72) << QRgb(0xFF0A8638);
        QTest::newRow("with alpha") << "222/ff3d454d" << QSize(36, 36) << QSize(36, 36) << QRgb(0xFF3D454D);
        QTest::newRow("no size asked") << "222/0a8638" << QSize() << QSize(36, 36) << QRgb(0xFF0A8638);
        QTest::newRow("bad colour") << "222/zz" << QSize(36, 36) << QSize() << QRgb(0);
        QTest::newRow("bad stroke") << "x/0a8638" << QSize(36, 36) << QSize() << QRgb(0);
        QTest::newRow("no parts") << "0a8638" << QSize(36, 36) << QSize() << QRgb(0);
    }
    void providerReadsStrokeAndColour()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, size);
        QFETCH(QRgb, top);
        ArcImageProvider provider;
        QSize reported;
        const QImage image = provider.requestImage(id, &reported, requested);
        if (!size.isValid()) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), size);
        QCOMPARE(reported, size);
        // The stroke's middle at twelve o'clock.
        const int strokeMiddle = qRound(size.width() * 0.222 / 2);
        QCOMPARE(image.pixel(size.width() / 2, strokeMiddle), top);
    }

    // The spinner shows the provider's arc in its colour and turns only while visible; hidden,
    // it draws no arc at all.
    void spinnerTurnsOnlyWhileVisible()
    {
        QQmlEngine engine;
        installKit(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Halvix\n"
                          "Item { property alias arc: spinner\n"
                          "  ProgressArc { id: spinner; width: 36; height: 36; color: Theme.scheme.loadingIndicator } }",
                          QUrl("qrc:/spinner_host.qml"));
        // Declared after the engine, so the host is destroyed first, while the engine its bindings
        // run in still exists.
        std::unique_ptr<QObject> host(component.create());
        QVERIFY2(host, qPrintable(component.errorString()));
        auto* arc = host->property("arc").value<QQuickItem*>();
        QVERIFY(arc);
        // The arc's first child item must be the image; value(0) gives null instead of asserting
        // when there are no children.
        QQuickItem* image = arc->childItems().value(0);
        QVERIFY(image);
        QCOMPARE(image->property("source").toUrl().scheme(), QStringLiteral("image"));
        QCOMPARE(image->property("source").toUrl().host(), QStringLiteral("arc"));
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QObject* rotation = rotationOf(image);
        QVERIFY(rotation);
        QVERIFY(rotation->property("running").toBool());
        // No window is needed, as visibility follows the item's own flag. The bindings update
        // within the call, so the next checks do not wait.
        arc->setVisible(false);
        QVERIFY(!rotation->property("running").toBool());
        QCOMPARE(image->property("source").toUrl(), QUrl());
        arc->setVisible(true);
        QVERIFY(rotation->property("running").toBool());
        QCOMPARE(image->property("source").toUrl().host(), QStringLiteral("arc"));
        // Hiding cleared the source, so showing the arc sets it again and the image has to get
        // back to Ready.
        QTRY_COMPARE(image->property("status").toInt(), 1);
    }
};

QTEST_MAIN(TestSpinner)
#include "tst_spinner.moc"
