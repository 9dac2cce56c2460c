// The program installed with `cmake --install` into a prefix of its own: every part it loads
// at run time lies where it looks, the desktop entry's icon exists, and the installed
// program starts and draws its first frame.
#include "support/test_support.h"

#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <unistd.h>

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void installedProgramRuns()
    {
        TestEnvironment env;
        QTemporaryDir prefixDir;
        const QString prefix = prefixDir.path();
        QProcess install;
        install.start(QStringLiteral(HALVIX_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(HALVIX_BINARY_DIR), QStringLiteral("--prefix"), prefix});
        QVERIFY(install.waitForFinished(300000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAllStandardError().constData());

        // The core library where the program's last candidate lies once the prefix is /usr,
        // the web-view program beside the program, the scanner's module where it is looked for.
        for (const char* file :
             {"bin/halvix", "bin/halvix-webview", "lib/halvix/libhalvix.so",
              "lib/halvix/qml/Halvix/QrScanner/qmldir", "lib/halvix/qml/Halvix/QrScanner/libhalvix_qrscannerplugin.so",
              "lib/halvix/qml/Halvix/QrScanner/libhalvix_qrscanner.so", "share/halvix/assets/app.env",
              "share/halvix/assets/locales/en-US.po", "share/applications/org.vintorra.halvix.desktop"})
            QVERIFY2(QFileInfo::exists(prefix + "/" + file), file);

        const QSettings entry(prefix + "/share/applications/org.vintorra.halvix.desktop", QSettings::IniFormat);
        const QString icon = entry.value("Desktop Entry/Icon").toString();
        QVERIFY(!icon.isEmpty());
        QVERIFY(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/" + icon + ".svg"));
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString png = prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/").arg(size) + icon + ".png";
            QImageReader reader(png);
            QVERIFY2(reader.canRead(), qPrintable(png));
            QCOMPARE(reader.size(), QSize(size, size));
        }

        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HALVIX_EXIT_AFTER_FIRST_FRAME", "1");
        environment.insert("HALVIX_LOG_DEBUG", "1");
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        // The prefix is not /usr: the program is pointed at the core installed with it.
        environment.insert("HALVIX_LIB_PATH", prefix + "/lib/halvix/libhalvix.so");
        if (getuid() == 0)
            environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(env.home());
        program.start(prefix + "/bin/halvix", {});
        QVERIFY(program.waitForFinished(60000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(err.right(3000)));
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).startsWith("first_frame_ms="));
        QVERIFY2(err.contains("singbox native libs path: \"" + prefix + "/lib/halvix/libhalvix.so\""),
                 qPrintable(err.right(3000)));
        QVERIFY2(!err.contains("Orvet setup failed"), qPrintable(err.right(3000)));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
