// The tray icon on a desktop that offers only an X11 system tray (XEmbed): Debian's trayer
// panel on a private X server, with no status-notifier host on the bus.
#include "features/system_tray/qt_tray_icon.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {
bool haveTray = false;
}

class TestXEmbedTrayIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!haveTray)
            QSKIP("needs Xvfb, trayer and a session bus");
        // The panel takes the tray selection a moment after it starts.
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void iconIsEmbeddedInThePanel()
    {
        TestEnvironment env;
        QtTrayIcon icon;
        icon.setUp();
        TrayMenuItem quit;
        quit.key = QStringLiteral("quit");
        quit.label = QStringLiteral("Quit");
        quit.action = TrayAction::quit;
        icon.setMenu({quit});
        icon.setIcon(QStringLiteral("assets/images/tray_dark_disconnected.png"));
        icon.setToolTip(QStringLiteral("Halvix"));

        // The panel gives the embedded icon a place of its own.
        QTRY_VERIFY_WITH_TIMEOUT(!icon.iconGeometry().isEmpty(), 5000);
        QVERIFY(icon.menu()->findChild<QAction*>(QStringLiteral("quit")));
        icon.setIcon(QStringLiteral("assets/images/tray_dark_connected.png"));
        icon.popUpMenu();
        QTRY_VERIFY(icon.menu()->isVisible());
        icon.menu()->hide();
        icon.destroy();
        QVERIFY(icon.iconGeometry().isEmpty());
        QVERIFY_THROWS_EXCEPTION(TrayUnavailable, icon.setToolTip(QStringLiteral("gone")));
    }
};

int main(int argc, char* argv[])
{
    StatusNotifierDesktop d;
    const bool prepared = d.prepare();
    if (!prepared)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    haveTray = prepared && d.startXEmbedTray();
    TestXEmbedTrayIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xembed_tray_icon.moc"
