#include "core/widgets/first_frame_icons.h"
#include "core/widgets/kept_records.h"
#include "core/widgets/tinted_image_provider.h"

#include <QTemporaryDir>
#include <QtTest>

// The icons the last start asked for before its first frame are drawn ahead and handed over
// once; the list kept for the next start is what this start asked for.
class TestFirstFrameIcons : public QObject {
    Q_OBJECT

    static const inline QStringList kKeys{QStringLiteral("id"), QStringLiteral("width"), QStringLiteral("height")};

    static void writeList(const QString& file, const QList<std::tuple<QString, int, int>>& rows)
    {
        QList<QVariantList> records;
        for (const auto& [id, width, height] : rows)
            records.append({id, width, height});
        KeptRecords::write(file, QStringLiteral("icons"), kKeys, records);
    }

    static QStringList keptIds(const QString& file)
    {
        QStringList ids;
        for (const QVariantList& r : KeptRecords::read(file, QStringLiteral("icons"), kKeys, 100))
            ids << r[0].toString();
        return ids;
    }

    // Takes the request once the worker has drawn it (it draws at start).
    static std::optional<QImage> takeWhenDrawn(const QString& id, const QSize& size)
    {
        QDeadlineTimer deadline(5000);
        std::optional<QImage> image;
        while (!(image = FirstFrameIcons::take(id, size)) && !deadline.hasExpired())
            QTest::qWait(10);
        return image;
    }

private slots:
    void theLastStartsIconsComeReadyOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("icons.ini"));
        const QString menu = QStringLiteral("ff1b1c1d/images/menu.svg");
        writeList(file, {{menu, 24, 24}});
        FirstFrameIcons::start(file);

        // The same pixels the provider draws itself, handed over once.
        const std::optional<QImage> ready = takeWhenDrawn(menu, QSize(24, 24));
        QVERIFY(ready && !ready->isNull());
        QCOMPARE(*ready, TintedImageProvider::forRequest(menu, QSize(24, 24)));
        QVERIFY(!FirstFrameIcons::take(menu, QSize(24, 24)));
        // Another size of the same icon was not drawn ahead.
        QVERIFY(!FirstFrameIcons::take(menu, QSize(48, 48)));

        FirstFrameIcons::finish();
        QCOMPARE(keptIds(file), QStringList({menu, menu}));
        // Past the first frame nothing is noted or handed over.
        QVERIFY(!FirstFrameIcons::take(QStringLiteral("ff1b1c1d/images/route.svg"), QSize(24, 24)));
        FirstFrameIcons::finish();
        QCOMPARE(keptIds(file).size(), 2);
    }

    void aDamagedListCostsNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("outside the assets") << "ff000000/../../etc/passwd" << 24 << 24;
        QTest::newRow("no colour") << "images/menu.svg" << 24 << 24;
        QTest::newRow("no such file") << "ff000000/images/none.svg" << 24 << 24;
        QTest::newRow("huge") << "ff000000/images/menu.svg" << 100000 << 100000;
        QTest::newRow("negative") << "ff000000/images/menu.svg" << -5 << 24;
        QTest::newRow("empty") << "" << 24 << 24;
    }
    void aDamagedListCostsNothing()
    {
        QFETCH(QString, id);
        QFETCH(int, width);
        QFETCH(int, height);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("icons.ini"));
        writeList(file, {{id, width, height}});
        FirstFrameIcons::start(file);
        QTest::qWait(100);
        // Nothing drawn ahead; the provider's own answer for the request stands.
        QVERIFY(!FirstFrameIcons::take(id, QSize(width, height)));
        FirstFrameIcons::finish();
    }

    void aMissingOrUnreadableListIsNoList()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("none/icons.ini"));
        FirstFrameIcons::start(file);
        QVERIFY(!FirstFrameIcons::take(QStringLiteral("ff1b1c1d/images/menu.svg"), QSize(24, 24)));
        FirstFrameIcons::finish();
        // What was asked for is kept for the next start, its folder made.
        QCOMPARE(keptIds(file), QStringList{QStringLiteral("ff1b1c1d/images/menu.svg")});

        QFile garbage(dir.filePath(QStringLiteral("garbage.ini")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        const char bytes[] = "\x00\xff[icons\nsize=99999\n1\\id=\n\x01\x02";
        garbage.write(bytes, sizeof bytes - 1);
        garbage.close();
        FirstFrameIcons::start(garbage.fileName());
        QTest::qWait(50);
        QVERIFY(!FirstFrameIcons::take(QStringLiteral("ff1b1c1d/images/route.svg"), QSize(24, 24)));
        FirstFrameIcons::finish();
    }
};

QTEST_MAIN(TestFirstFrameIcons)
#include "tst_first_frame_icons.moc"
