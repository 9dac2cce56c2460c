/*
 * Checks what sharing text or a file does on the desktop. Text goes into a dialog with a copy
 * button. A file is shown through the file manager on the session bus, with its folder opened
 * through the URL launcher as the next choice and an error snack bar as the last. The tests walk
 * down that chain by registering or leaving out a fake file manager and by letting a recording
 * launcher succeed or fail. A session bus and a widget application are needed.
 */
#include "core/common/app_assets.h"
#include "core/desktop/share_service.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/localization.h"
#include "core/utils/url_launcher.h"
#include "support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// org.freedesktop.FileManager1 on its own bus connection, recording ShowItems.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // The fake gets its own named connection, so its service name is owned apart from the default
    // session connection.
    FakeFileManager()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-file-manager"))
    {
        // The object is exported before the name is claimed, so a caller that sees the name also
        // finds the object. Claiming fails if another process already owns the name, which leaves
        // registered false.
        registered = m_bus.registerObject("/org/freedesktop/FileManager1", this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService("org.freedesktop.FileManager1");
    }
    ~FakeFileManager() override
    {
        // Giving up the name here matters to the tests that follow, which expect no file manager
        // on the bus.
        m_bus.unregisterService("org.freedesktop.FileManager1");
        QDBusConnection::disconnectFromBus("fake-file-manager");
    }
    bool registered = false;
    QList<QStringList> shown;

public slots:
    // ExportAllSlots makes this slot callable over the bus. Name and parameter types form the
    // D-Bus signature, so changing either would stop calls from matching.
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }

private:
    QDBusConnection m_bus;
};

class RecordingLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return true; }
    bool launch(const QUrl& url) override
    {
        // The URL is recorded before the result is returned, so failed attempts are visible as
        // well.
        launched.append(url);
        return opens;
    }
    void openWebView(const QUrl&) override {}
    QList<QUrl> launched;
    bool opens = true;
};
} // namespace

class TestShareService : public QObject {
    Q_OBJECT
private slots:
    // The launcher is a global setting, so it is reset after each test to keep one test's recorder
    // out of the next.
    void cleanup() { setUrlLauncher(nullptr); }

    void sharedTextCanBeCopied()
    {
        // The service object is a temporary that is gone after this statement, so the dialog has
        // to live on without it. It is then found by object name among the top-level widgets.
        DesktopShareService().shareText("Join my server: https://example.org/x");
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "shareTextDialog")
                dialog = qobject_cast<QDialog*>(w);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QPlainTextEdit*>("sharedText")->toPlainText(), "Join my server: https://example.org/x");

        // Emptying the clipboard first means the comparison below can only succeed through the
        // button.
        QApplication::clipboard()->clear();
        dialog->findChild<QPushButton*>("copyButton")->click();
        QCOMPARE(QApplication::clipboard()->text(), "Join my server: https://example.org/x");
        dialog->reject();
    }

    void sharedFileIsShownInTheFileManager()
    {
        TestEnvironment env;
        auto launcher = std::make_shared<RecordingLauncher>();
        setUrlLauncher(launcher);
        FakeFileManager fileManager;
        QVERIFY(fileManager.registered);

        DesktopShareService().shareFile(env.home() + "/logs/app.log", "Halvix logs");
        // The call arrives through the event loop of this same thread, so the test has to keep
        // processing events until the slot has run.
        QTRY_COMPARE(fileManager.shown.size(), 1);
        QCOMPARE(fileManager.shown.first(), QStringList{QUrl::fromLocalFile(env.home() + "/logs/app.log").toString()});
        // A short wait gives a late fallback the chance to show itself. Checking at once could
        // miss a folder opened in addition to the file manager.
        QTest::qWait(20);
        QVERIFY(launcher->launched.isEmpty());
    }

    void withoutAFileManagerTheFolderIsOpened()
    {
        TestEnvironment env;
        auto launcher = std::make_shared<RecordingLauncher>();
        setUrlLauncher(launcher);
        // No fake is created here, so the bus must have nothing answering for the file manager
        // name.
        DesktopShareService().shareFile(env.home() + "/logs/app.log", "Halvix logs");
        QTRY_COMPARE(launcher->launched.size(), 1);
        // The launcher gets the containing folder, not the log file itself, which would otherwise
        // open in some viewer.
        QCOMPARE(launcher->launched.first(), QUrl::fromLocalFile(env.home() + "/logs"));
    }

    // With neither a file manager nor a folder handler the user is told where the file is.
    void withNothingToShowTheFileItsPlaceIsTold()
    {
        TestEnvironment env;
        Localization::loadTranslations(AppAssets::directory());
        auto launcher = std::make_shared<RecordingLauncher>();
        // canLaunch still returns true, so the failure comes from launch returning false, the last
        // step before the user is told.
        launcher->opens = false;
        setUrlLauncher(launcher);
        QSignalSpy errors(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        DesktopShareService().shareFile(env.home() + "/logs/app.log", "Halvix logs");
        QTRY_COMPARE(errors.size(), 1);
        // Only the path is looked for, so the translated wording around it may change freely.
        QVERIFY(errors.first().first().toString().contains(env.home() + "/logs/app.log"));
    }
};

QTEST_MAIN(TestShareService)
#include "tst_share_service.moc"
