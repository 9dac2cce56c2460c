// The simulated core lists this desktop's applications from the XDG .desktop files; the
// program reads them through the bridge and shows them with their icons.
#include "halvix/halvix_ffi_service.h"
#include "halvix/installed_apps.h"
#include "support/test_support.h"

#include <QDir>
#include <QImage>
#include <QtTest>
#include <sys/stat.h>

namespace {
// Builds a small tree of application entries and icons under the test's own home, points the XDG
// variables at it and lets the core library scan it. The answer travels through the bridge and
// InstalledApps::appsDataStream, and the test checks which entries survive and what name, program
// and icon each one gets. The entries and the environment must be in place before the bridge is
// initialised and asked. write() makes the folders and files for all of this.
void write(const QString& path, const QByteArray& text)
{
    // Opening a file for writing does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

class TestDesktopApps : public QObject {
    Q_OBJECT
private slots:
    void scansTheXdgApplicationFolders()
    {
        TestEnvironment env;
        const QString user = env.dataHome();
        const QString shared = env.home() + "/shared";
        qputenv("XDG_DATA_HOME", user.toUtf8());
        // Replacing the shared folders keeps the machine's own applications out, without which the
        // exact list of ids below could not hold.
        qputenv("XDG_DATA_DIRS", shared.toUtf8());

        // Covers a translated name, a quoted program path containing a space, and a field code
        // after it; only /opt/my editor/ed may remain as the path.
        write(shared + "/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nName[fr]=Éditeur\nExec=\"/opt/my editor/ed\" %F\n"
              "Icon=editor\n");
        write(shared + "/applications/org.example.Hidden.desktop",
              "[Desktop Entry]\nType=Application\nName=Hidden\nNoDisplay=true\nExec=hidden\n");
        // This shared entry is valid by itself, so its absence from the result shows that the
        // user's entry took its place.
        write(shared + "/applications/org.example.Gone.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\n");
        // The user's own entry of the same id hides the shared one.
        write(user + "/applications/org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        write(shared + "/applications/org.example.Vector.desktop",
              "[Desktop Entry]\nType=Application\nName=Vector\nExec=vector --new %u\nIcon=vector\n");
        write(shared + "/applications/org.example.NoIcon.desktop",
              "[Desktop Entry]\nType=Application\nName=No Icon\nExec=noicon\nIcon=missing-icon\n");
        // An icon given by its absolute path, outside the icon folders.
        const QByteArray toolSvg =
            "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'><circle cx='12' cy='12' r='9'/></svg>";
        write(env.home() + "/opt/tool/tool.svg", toolSvg);
        write(shared + "/applications/org.example.Tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nIcon=" + env.home().toUtf8() + "/opt/tool/tool.svg\n");
        write(shared + "/applications/org.example.Link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
        // A FIFO of that name would block a reader that opened it until a writer came.
        QVERIFY(::mkfifo(QFile::encodeName(shared + "/applications/org.example.Fifo.desktop").constData(), 0600) == 0);
        // The subfolder becomes part of the id: kde/org.example.Sub.desktop is listed as
        // kde-org.example.Sub.
        write(shared + "/applications/kde/org.example.Sub.desktop",
              "[Desktop Entry]\nType=Application\nName=Sub\nExec=sub\n");
        // A real picture is needed because the test later decodes the bytes it gets back.
        QImage png(48, 48, QImage::Format_ARGB32);
        png.fill(Qt::blue);
        QDir().mkpath(shared + "/icons/hicolor/48x48/apps");
        QVERIFY(png.save(shared + "/icons/hicolor/48x48/apps/editor.png"));
        write(shared + "/icons/hicolor/scalable/apps/vector.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'><rect width='24' height='24'/></svg>");

        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        HalvixSetupSources sources;
        sources.telemetryConsent = [] { return false; };
        // fr_FR has to select the entry's Name[fr], giving "Éditeur" where the plain name is
        // "Editor".
        sources.localeCode = [] { return QStringLiteral("fr_FR"); };
        auto bridge = std::make_shared<HalvixFFIService>(std::move(sources));
        bridge->init();

        QObject context;
        auto future = InstalledApps::appsDataStream(&context, [&] { return bridge->loadInstalledApps(); },
                                                    [] { return QList<AppData>(); });
        // The limit is generous because a real library is loaded and folders are scanned; the
        // macro keeps the event loop running meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 10000);
        QMap<QString, AppData> byId;
        for (const AppData& a : future.result())
            byId.insert(a.bundleId, a);

        // Nine ids were written and five remain: Hidden, Gone, Link and Fifo must be missing. The
        // map sorts its keys, so the order of the core's answer does not matter.
        QCOMPARE(byId.keys(), (QStringList{"kde-org.example.Sub", "org.example.Editor", "org.example.NoIcon",
                                           "org.example.Tool", "org.example.Vector"}));
        const AppData tool = byId.value("org.example.Tool");
        // An SVG named by absolute path arrives as its unchanged bytes, whereas the themed SVG of
        // Vector below arrives only as a path.
        QCOMPARE(tool.iconBytes, std::optional<QByteArray>(toolSvg));
        const AppData editor = byId.value("org.example.Editor");
        QCOMPARE(editor.name, QStringLiteral("Éditeur"));
        QCOMPARE(editor.appPath, QStringLiteral("/opt/my editor/ed"));
        QVERIFY(editor.iconBytes.has_value());
        QVERIFY(!QImage::fromData(*editor.iconBytes).isNull());
        const AppData vector = byId.value("org.example.Vector");
        QCOMPARE(vector.appPath, QStringLiteral("vector"));
        QVERIFY(!vector.iconBytes.has_value());
        QVERIFY(vector.iconPath.endsWith("/icons/hicolor/scalable/apps/vector.svg"));
        const AppData none = byId.value("org.example.NoIcon");
        QVERIFY(!none.iconBytes.has_value());
        // An icon name that matches no file leaves both icon fields empty but does not remove the
        // application.
        QCOMPARE(none.iconPath, QString());
    }
};

QTEST_GUILESS_MAIN(TestDesktopApps)
#include "tst_desktop_apps.moc"
