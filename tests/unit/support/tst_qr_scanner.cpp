// The QR scanner: codes made at test time by qrencode are read back, the first code with
// text closes the page once, and a code found after the page has gone returns nothing.
#include "features/qr_scanner/camera/qr_code_scanner_model.h"
#include "support/test_support.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QtTest>

namespace {
// A QR code of `text` drawn by qrencode, on a quiet zone.
QImage qrImage(const QString& text, const QString& dir)
{
    // The counter gives each call a file of its own, code1.png, then code2.png, so a test that
    // draws two codes does not overwrite the first with the second.
    static int n = 0;
    const QString path = dir + QStringLiteral("/code%1.png").arg(++n);
    QProcess qrencode;
    qrencode.start(QStringLiteral("qrencode"), {QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-m"),
                                                QStringLiteral("4"), QStringLiteral("-o"), path, text});
    // A null image is the sign of failure. waitForFinished() also returns false when the program
    // could not be started, so that case ends here too.
    if (!qrencode.waitForFinished(10000) || qrencode.exitCode() != 0)
        return {};
    return QImage(path);
}

// Two images side by side on white.
QImage sideBySide(const QImage& left, const QImage& right)
{
    // The result is as high as the taller image and leaves a 40 pixel gap: two codes 174 wide give
    // 388, with the right one starting at 214.
    QImage both(left.width() + right.width() + 40, qMax(left.height(), right.height()), QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels, so it must be filled before anything is
    // drawn on it.
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, left);
    p.drawImage(left.width() + 40, 0, right);
    return both;
}
} // namespace

class TestQrScanner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, so a missing tool is
        // reported once instead of as a null image in each test.
        if (QStandardPaths::findExecutable(QStringLiteral("qrencode")).isEmpty())
            QFAIL("qrencode is missing; scripts/bootstrap installs it");
    }

    void codesAreReadFromImages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("access key") << "halvix//private-server?ip=10.0.0.1&port=443&token=abc";
        QTest::newRow("link") << "https://example.org/a?b=c#d";
        // This row has characters of two and three UTF-8 bytes, so it fails if the text is read
        // back in a one-byte encoding.
        QTest::newRow("non-ASCII") << "Grüße, 世界";
    }
    void codesAreReadFromImages()
    {
        QFETCH(QString, text);
        const QImage image = qrImage(text, m_dir.path());
        QVERIFY(!image.isNull());
        // Comparing with a whole list also checks the count: the same code reported twice would
        // fail.
        QCOMPARE(QrCodeScannerModel::decode(image), QStringList{text});
        // A camera frame is rarely the code alone: scaled down and set on grey.
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(QColor(120, 120, 120));
        // The code is centred: (640 - 240) / 2 = 200 and (480 - 240) / 2 = 120. The painter is a
        // temporary, so painting has ended before the frame is decoded.
        QPainter(&frame).drawImage(QRect(200, 120, 240, 240), image);
        QCOMPARE(QrCodeScannerModel::decode(frame), QStringList{text});
        QVERIFY(QrCodeScannerModel::decode(QImage()).isEmpty());
    }

    void theFirstCodeWithTextClosesThePageOnce()
    {
        // Stands for the page being open. Both callbacks hold it by reference, so delivering a
        // result closes the "page" for the calls that follow.
        bool shown = true;
        QStringList results;
        QrCodeScannerModel scanner([&] { return shown; }, [&](const QString& t) {
            results << t;
            shown = false;
        });
        QVERIFY(scanner.cameraActive());

        // Empty texts are skipped; the first with text wins.
        scanner.detected({QString(), QStringLiteral("first"), QStringLiteral("second")});
        QCOMPARE(results, QStringList{QStringLiteral("first")});
        QVERIFY(!scanner.cameraActive());
        QVERIFY(!scanner.codeInHand());

        // Frames still in flight after that deliver nothing more.
        scanner.detected({QStringLiteral("third")});
        scanner.scanImage(sideBySide(qrImage(QStringLiteral("one"), m_dir.path()),
                                     qrImage(QStringLiteral("two"), m_dir.path())));
        QCOMPARE(results.size(), 1);
    }

    void twoCodesInOneImageGiveOneResult()
    {
        QStringList results;
        // The page counts as shown throughout, so it is not a closed page that limits the results
        // to one.
        QrCodeScannerModel scanner([] { return true; }, [&](const QString& t) { results << t; });
        const QImage both = sideBySide(qrImage(QStringLiteral("one"), m_dir.path()),
                                       qrImage(QStringLiteral("two"), m_dir.path()));
        // Shows that both codes can be read, so the single result below is a choice and not a
        // failed read.
        QCOMPARE(QrCodeScannerModel::decode(both).size(), 2);
        scanner.scanImage(both);
        QCOMPARE(results.size(), 1);
        // The order in which the two codes are found is left open.
        QVERIFY(results[0] == u"one" || results[0] == u"two");
    }

    void framesOfTheCameraAreScanned()
    {
        QStringList results;
        QrCodeScannerModel scanner([] { return true; }, [&](const QString& t) { results << t; });
        QVideoSink sink;
        scanner.setVideoSink(&sink);

        const QImage code = qrImage(QStringLiteral("from the camera"), m_dir.path());
        QImage picture(640, 480, QImage::Format_ARGB32);
        picture.fill(QColor(90, 90, 90));
        QPainter(&picture).drawImage(QRect(180, 100, 280, 280), code);
        QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        // Rows are copied one by one because a row of the frame may be longer than the 640 * 4 =
        // 2560 bytes of picture data. On a little-endian machine Format_ARGB32 lies in memory as
        // B, G, R, A, which is the frame's format.
        for (int y = 0; y < picture.height(); ++y)
            memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), size_t(picture.width()) * 4);
        frame.unmap();

        sink.setVideoFrame(frame);
        QTRY_COMPARE(results, QStringList{QStringLiteral("from the camera")});
        // The camera stops once a code is in hand; later frames give nothing.
        QVERIFY(!scanner.cameraActive());
        QTest::qWait(200);
        // The same frame is sent again after a pause. The second wait gives a wrong extra result
        // time to arrive before the count is checked.
        sink.setVideoFrame(frame);
        QTest::qWait(200);
        QCOMPARE(results.size(), 1);
    }

    void aCodeAfterThePageClosedReturnsNothing()
    {
        QStringList results;
        // The page is gone from the start, so the code must be dropped, not kept for later.
        QrCodeScannerModel scanner([] { return false; }, [&](const QString& t) { results << t; });
        scanner.detected({QStringLiteral("late")});
        QVERIFY(results.isEmpty());
        QVERIFY(!scanner.codeInHand());
        QVERIFY(!scanner.cameraActive());
    }

    void aCameraErrorIsShown()
    {
        QrCodeScannerModel scanner([] { return true; }, [](const QString&) {});
        scanner.cameraError(QStringLiteral("device busy"));
        QCOMPARE(scanner.errorText(), QStringLiteral("device busy"));
    }
};

QTEST_MAIN(TestQrScanner)
#include "tst_qr_scanner.moc"
