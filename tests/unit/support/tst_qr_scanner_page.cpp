// The QR page as the program opens it: its camera module is found from beside the executable
// (this test runs from the program's folder and does not link the module), a missing module
// leaves a page that says there is no camera, and a code closes the page through the router
// with the code as its result while the scanner's lines reach the program's log.
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "core/widgets/kit_navigation.h"
#include "support/recording_printer.h"
#include "support/page_host.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestQrScannerPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<RecordingPrinter> m_log;
    PageHost m_host;

    QQuickItem* showTop() { return m_host.showTop(); }

    // The page's scanner, reached by name: this test does not link its library.
    QObject* scannerOf(QObject* page)
    {
        for (QObject* child : page->findChildren<QObject*>())
            if (qstrcmp(child->metaObject()->className(), "QrCodeScannerModel") == 0)
                return child;
        return nullptr;
    }

    QImage qrImage(const QString& text)
    {
        const QString path = m_env->home() + QStringLiteral("/code.png");
        QProcess qrencode;
        qrencode.start(QStringLiteral("qrencode"), {QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-o"), path, text});
        if (!qrencode.waitForFinished(10000) || qrencode.exitCode() != 0)
            return {};
        return QImage(path);
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        setRootLogPrinter(m_log = std::make_shared<RecordingPrinter>());
        QVERIFY(m_host.open());
    }

    void cleanup()
    {
        m_host.close();
        setRootLogPrinter(nullptr);
        m_env.reset();
    }

    // First: once a page has loaded the module, it stays registered in this process.
    void withoutItsModuleThePageSaysThereIsNoCamera()
    {
        const QString moduleRoot = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/qml"));
        QStringList paths = m_host.engine->importPathList();
        QVERIFY(paths.contains(moduleRoot));
        paths.removeAll(moduleRoot);
        m_host.engine->setImportPathList(paths);

        m_host.router->pushPath(QStringLiteral("/qr-scanner"));
        QQuickItem* page = showTop();
        QCOMPARE(page->objectName(), QStringLiteral("qrScanner.screen"));
        QVERIFY(!findItem(page, QStringLiteral("qrScanner.view")));
        QQuickItem* message = findItem(page, QStringLiteral("qrScanner.message"));
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->property("text").toString(), i18n(QStringLiteral("no_camera_found")));
        // The page is a page like any other: its back button takes the user back.
        QQuickItem* back = findItem(page, QStringLiteral("backButton"));
        QVERIFY(back && back->isVisible());
        QSignalSpy popRequested(KitNavigation::instance(), &KitNavigation::popRequested);
        QVERIFY(QMetaObject::invokeMethod(back, "clicked"));
        QCOMPARE(popRequested.size(), 1);
    }

    void thePageFindsItsModuleBesideTheProgram()
    {
        m_host.router->pushPath(QStringLiteral("/qr-scanner"));
        QQuickItem* page = showTop();
        QCOMPARE(page->objectName(), QStringLiteral("qrScanner.screen"));
        QVERIFY(findItem(page, QStringLiteral("qrScanner.view")));
        QVERIFY(findItem(page, QStringLiteral("qrScanner.window")));
        QObject* scanner = scannerOf(page);
        QVERIFY(scanner);
        // Without a camera (as on a test machine) the page says so instead of showing a picture.
        QQuickItem* message = findItem(page, QStringLiteral("qrScanner.message"));
        QVERIFY(message);
        QCOMPARE(message->isVisible(), !scanner->property("hasCamera").toBool());
        if (message->isVisible())
            QCOMPARE(message->property("text").toString(), i18n(QStringLiteral("no_camera_found")));
    }

    void aCodeClosesThePageWithItOnlyWhileItIsOnTop()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("qrencode")).isEmpty())
            QFAIL("qrencode is missing; scripts/bootstrap installs it");
        const QImage code = qrImage(QStringLiteral("halvix://server?ip=10.0.0.1&port=443&token=t"));
        QVERIFY(!code.isNull());

        QFuture<QVariant> result = m_host.router->pushPath(QStringLiteral("/qr-scanner"));
        QQuickItem* page = showTop();
        QObject* scanner = scannerOf(page);
        QVERIFY(scanner);
        QVERIFY(scanner->property("shown").toBool());

        // Another page above it: a code found now is not delivered, and the camera stops.
        m_host.router->pushPath(QStringLiteral("/support"));
        QVERIFY(!scanner->property("shown").toBool());
        QVERIFY(QMetaObject::invokeMethod(scanner, "scanImage", Q_ARG(QImage, code)));
        QVERIFY(!result.isFinished());
        QVERIFY(!scanner->property("cameraActive").toBool());
        QCOMPARE(m_log->lines, QStringList{QStringLiteral("Info: Barcode found")});

        // Back on top, the camera runs again and the next code closes the page with it.
        m_host.router->pop();
        QVERIFY(scanner->property("shown").toBool());
        QVERIFY(scanner->property("cameraActive").toBool());
        QVERIFY(QMetaObject::invokeMethod(scanner, "scanImage", Q_ARG(QImage, code)));
        QVERIFY(result.isFinished());
        QCOMPARE(result.result().toString(), QStringLiteral("halvix://server?ip=10.0.0.1&port=443&token=t"));
        QCOMPARE(m_host.router->topRouteName(), QStringLiteral("Home"));

        // A camera's error is shown on the page and logged.
        QVERIFY(QMetaObject::invokeMethod(scanner, "cameraError", Q_ARG(QString, QStringLiteral("device busy"))));
        QCOMPARE(m_log->lines.last(), QStringLiteral("Error: Error scanning QR code: device busy"));
        QCOMPARE(findItem(page, QStringLiteral("qrScanner.message"))->property("text").toString(),
                 QStringLiteral("Error: device busy"));
    }
};

QTEST_MAIN(TestQrScannerPage)
#include "tst_qr_scanner_page.moc"
