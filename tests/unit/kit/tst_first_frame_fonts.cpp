/*
 * Checks both halves of carrying fonts over to the next start through a file:
 * FirstFrameFonts::record writes the faces of an item tree's texts, and warm loads the faces such
 * a file lists. Each half is tested alone, with keptFaces reading what record wrote and writeFaces
 * preparing what warm reads. faceLoaded looks into the thread's font cache, which lives on between
 * tests, so a test that probes it needs a face no earlier one has loaded.
 */
#include "core/widgets/first_frame_fonts.h"
#include "core/widgets/kept_records.h"

#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtGui/private/qfont_p.h>
#include <QtTest>

// The faces the first frame's texts drew with are kept, and the next start has them loaded
// before its first page lays out a text.
class TestFirstFrameFonts : public QObject {
    Q_OBJECT

    using Row = std::tuple<QString, int, int>;

    // keptFaces and the rows given to writeFaces go by this order.
    static const inline QStringList kKeys{QStringLiteral("family"), QStringLiteral("pixelSize"),
                                          QStringLiteral("weight")};

    static QList<Row> keptFaces(const QString& file)
    {
        QList<Row> rows;
        for (const QVariantList& r : KeptRecords::read(file, QStringLiteral("fonts"), kKeys, 100))
            rows.append({r[0].toString(), r[1].toInt(), r[2].toInt()});
        return rows;
    }

    // Rows are plain variants rather than Row, so a test can put text where a number belongs.
    static void writeFaces(const QString& file, const QList<QVariantList>& rows)
    {
        KeptRecords::write(file, QStringLiteral("fonts"), kKeys, rows);
    }

    // Whether this thread's font cache holds the face a text in `font` lays out with: the engine
    // data a layout looks up first, with its engine for the common (and Latin) script.
    static bool faceLoaded(const QFont& font)
    {
        QFontDef request = QFontPrivate::get(font)->request;
        // A font set by pixel size has no point size yet, but the cache is keyed with both filled
        // in. For 23 pixels at 96 dpi this gives 23 * 72 / 96 = 17.25 points; left out, the lookup
        // would miss a loaded face.
        request.pointSize = request.pixelSize * 72.0 / QFontPrivate::get(font)->dpi;
        // Only looks: a miss gives null and loads nothing, so the check does not change its own
        // answer.
        const QFontEngineData* data = QFontCache::instance()->findEngineData(request);
        return data && data->engines[QChar::Script_Common];
    }

private slots:
    void theVisibleTextsFacesAreKeptOnce()
    {
        // Declared first, so the engine outlives the component and the items made from it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                Text { text: "a"; font.family: "Test Sans"; font.pixelSize: 17; font.weight: 600 }
                Text { text: "b"; font.family: "Test Sans"; font.pixelSize: 17; font.weight: 600 }
                TextInput { text: "c"; font.family: "Test Sans"; font.pixelSize: 13 }
                Text { visible: false; text: "hidden"; font.family: "Test Sans"; font.pixelSize: 40 }
                Item { visible: false; Text { text: "under a hidden item"; font.pixelSize: 41 } }
                Rectangle { width: 10; height: 10 }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("fonts.ini"));

        FirstFrameFonts::record(qobject_cast<QQuickItem*>(root.get()), file);
        // The texts a and b share a face and give one row; the input sets no weight, so it comes
        // with the normal 400.
        const QList<Row> expected{{QStringLiteral("Test Sans"), 17, 600}, {QStringLiteral("Test Sans"), 13, 400}};
        QCOMPARE(keptFaces(file), expected);

        // The same faces again leave the file as it was.
        const QDateTime written = QFileInfo(file).lastModified();
        // Lets the clock move on, so that a rewrite would show in the file's time.
        QTest::qWait(20);
        FirstFrameFonts::record(qobject_cast<QQuickItem*>(root.get()), file);
        QCOMPARE(QFileInfo(file).lastModified(), written);
    }

    void theKeptFacesAreLoadedAhead()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("fonts.ini"));
        const QString family = QFont().defaultFamily();
        // 600 is QFont::DemiBold, so the font below asks for this very face.
        writeFaces(file, {{family, 23, 600}});
        QFont font(family);
        font.setPixelSize(23);
        font.setWeight(QFont::DemiBold);
        // Without this, a face loaded earlier would let the test pass with warm doing nothing.
        QVERIFY(!faceLoaded(font));

        FirstFrameFonts::warm(file);

        QVERIFY(faceLoaded(font));
    }

    // A damaged or made-up entry loads nothing; nor does a missing or unreadable list.
    void aDamagedListLoadsNothing_data()
    {
        QTest::addColumn<QVariant>("family");
        QTest::addColumn<QVariant>("pixelSize");
        QTest::addColumn<QVariant>("weight");
        QTest::newRow("no family") << QVariant(QString()) << QVariant(21) << QVariant(400);
        QTest::newRow("size not a number") << QVariant(QStringLiteral("Sans")) << QVariant(QStringLiteral("big"))
                                           << QVariant(400);
        QTest::newRow("huge size") << QVariant(QStringLiteral("Sans")) << QVariant(100000) << QVariant(400);
        QTest::newRow("negative size") << QVariant(QStringLiteral("Sans")) << QVariant(-5) << QVariant(400);
        QTest::newRow("weight out of range") << QVariant(QStringLiteral("Sans")) << QVariant(21) << QVariant(5000);
        QTest::newRow("long family") << QVariant(QString(4096, u'x')) << QVariant(21) << QVariant(400);
    }
    void aDamagedListLoadsNothing()
    {
        QFETCH(QVariant, family);
        QFETCH(QVariant, pixelSize);
        QFETCH(QVariant, weight);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("fonts.ini"));
        writeFaces(file, {{family, pixelSize, weight}});
        FirstFrameFonts::warm(file);
        // "big" reads as 0 and -5 is no size a font accepts, so these rows have no face to look
        // for and warm only has to return.
        if (pixelSize.toInt() > 0) {
            QFont font(family.toString());
            font.setPixelSize(pixelSize.toInt());
            // QFont takes weights from 1 to 1000. 5000 is looked up as 1000, so a load with the
            // weight cut to the limit would be noticed too.
            font.setWeight(QFont::Weight(std::clamp(weight.toInt(), 1, 1000)));
            QVERIFY(!faceLoaded(font));
        }

        FirstFrameFonts::warm(dir.filePath(QStringLiteral("missing.ini")));
        QFile garbage(dir.filePath(QStringLiteral("garbage.ini")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray("\x00\xff[fonts]\nsize=999999999\n1\\family=\n"));
        garbage.close();
        FirstFrameFonts::warm(garbage.fileName());
    }
};

QTEST_MAIN(TestFirstFrameFonts)
#include "tst_first_frame_fonts.moc"
