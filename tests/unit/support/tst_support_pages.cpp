// Loads every page of this feature set from its route with the real kit: each builds without
// a QML warning, and the ways between them and their first state are what the user expects.
#include "core/common/app_secrets.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "core/utils/app_storage_utils.h"
#include "core/utils/url_launcher.h"
#include "features/report_Issue/report_issue_model.h"
#include "support/page_host.h"
#include "support/test_support.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {
// Takes the place of the system's launcher: it says yes to each address and notes it, so pages
// follow their success path and no browser opens.
class RecordingLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return true; }
    bool launch(const QUrl& url) override
    {
        launched << url;
        return true;
    }
    // Kept apart from `launched`, so a page that used a web view instead of the launcher would be
    // noticed.
    void openWebView(const QUrl& url) override { webViews << url; }
    QList<QUrl> launched;
    QList<QUrl> webViews;
};
} // namespace

// init() and cleanup() give each test its own environment, launcher and page host, so neither the
// page stack nor the noted addresses carry over.
class TestSupportPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Shared with the program through setUrlLauncher(). The test keeps its own pointer to read
    // what was launched.
    std::shared_ptr<RecordingLauncher> m_launcher;
    PageHost m_host;

    QQuickItem* showTop() { return m_host.showTop(); }

    // Clicks the middle of an item. A failed check in here marks the test as failed but returns
    // only from this helper, so the calling test goes on.
    void click(QQuickItem* target)
    {
        QVERIFY(target && target->isVisible());
        // mouseClick() takes window coordinates, so the item's centre is mapped to the scene
        // first: for an item of 100 by 40 that is its local point (50, 20).
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_host.window.get(), Qt::LeftButton, {}, at.toPoint());
        // Lets the event loop run, so that work queued by the click is done before the caller
        // looks at the result.
        QTest::qWait(20);
    }

private slots:
    void init()
    {
        // Qt Test drops this setting at the end of each test function, so it belongs in init(). It
        // comes before the host opens, so warnings during loading count too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/")));
        m_env = std::make_unique<TestEnvironment>();
        // Cleared before loading, so that nothing from an earlier test is mixed with the values of
        // the file.
        AppSecrets::clear();
        AppSecrets::load(QStringLiteral(HALVIX_SOURCE_ASSETS_DIR "/app.env"));
        setUrlLauncher(m_launcher = std::make_shared<RecordingLauncher>());
        QVERIFY(m_host.open());
    }

    void cleanup()
    {
        // The host closes first, while the launcher and the environment its pages may use are
        // still there.
        m_host.close();
        setUrlLauncher(nullptr);
        m_env.reset();
    }

    void everyPageOpensFromItsPath_data()
    {
        QTest::addColumn<QString>("path");
        // The expected object name is that of the page's root item, which tells the right page
        // from any other that happens to load.
        QTest::addColumn<QString>("screen");
        QTest::newRow("support") << "/support" << "support.screen";
        QTest::newRow("follow-us") << "/follow-us" << "followUs.screen";
        QTest::newRow("download-links") << "/download-links" << "downloadLinks.screen";
        QTest::newRow("report-issue") << "/report-issue" << "reportIssue.screen";
        QTest::newRow("logs") << "/logs" << "logs.screen";
        QTest::newRow("qr-scanner") << "/qr-scanner" << "qrScanner.screen";
        QTest::newRow("system-extension-dialog") << "/system-extension-dialog" << "macosExtension.screen";
    }
    void everyPageOpensFromItsPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, screen);
        m_host.router->pushPath(path);
        QQuickItem* page = showTop();
        QCOMPARE(page->objectName(), screen);
    }

    void theSupportTilesLeadToTheirPages()
    {
        m_host.router->pushPath(QStringLiteral("/support"));
        QQuickItem* page = showTop();
        click(findItem(page, QStringLiteral("support.reportIssue")));
        QCOMPARE(m_host.router->topRouteName(), QStringLiteral("ReportIssue"));
        // The support page stays on the stack below the page just opened, so after the pop `page`
        // is still valid and its next tile can be clicked.
        m_host.router->pop();
        click(findItem(page, QStringLiteral("support.downloadLinks")));
        QCOMPARE(m_host.router->topRouteName(), QStringLiteral("DownloadLinks"));
        m_host.router->pop();
        click(findItem(page, QStringLiteral("support.link.faq")));
        // Exactly one launch: the two tiles before this opened pages of the program and no
        // address.
        QCOMPARE(m_launcher->launched.size(), 1);
        QVERIFY(m_launcher->launched[0].toString().endsWith(QStringLiteral("/faq")));
    }

    void theLinuxCardOpensTheLinuxDownload()
    {
        m_host.router->pushPath(QStringLiteral("/download-links"));
        QQuickItem* page = showTop();
        QQuickItem* linux = findItem(page, QStringLiteral("downloadLinks.platform.linux"));
        QVERIFY(linux);
        // The signal is raised directly and not by a mouse click, so the card need not be inside
        // the visible part of the page.
        QMetaObject::invokeMethod(linux, "clicked");
        QCOMPARE(m_launcher->launched.size(), 1);
        QVERIFY(m_launcher->launched[0].toString().endsWith(QStringLiteral("/download?os=linux")));
    }

    void theReportPageStartsFromItsArguments()
    {
        // The issue is given by its position, as text. The page must show the translated name for
        // it.
        m_host.router->push(routes::ReportIssue(QStringLiteral("#details"), QStringLiteral("3")));
        QQuickItem* page = showTop();
        QCOMPARE(findItem(page, QStringLiteral("reportIssue.issueType"))->property("text").toString(),
                 i18n(QStringLiteral("spinner_loads_endlessly")));
        QCOMPARE(findItem(page, QStringLiteral("reportIssue.description"))->property("text").toString(),
                 QStringLiteral("#details"));

        // Submitting without an issue shows why under the field.
        m_host.router->pop();
        m_host.router->pushPath(QStringLiteral("/report-issue"));
        // Fetched anew, because the old pointer belongs to the page that was popped.
        page = showTop();
        click(findItem(page, QStringLiteral("reportIssue.submit")));
        QCOMPARE(findItem(page, QStringLiteral("reportIssue.issueType"))->property("errorText").toString(),
                 i18n(QStringLiteral("please_select_an_issue")));
    }

    void choosingAnIssueFillsTheFormAndClosesTheSheet()
    {
        // Declared before the sheet, so it is destroyed after it: the sheet holds only a plain
        // pointer to the form.
        ReportIssueModel form;
        form.initialize({}, {});
        QQmlComponent component(m_host.engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/report_Issue/IssueTypeSheet.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The form is passed as an initial property, so it is there when the sheet's bindings are
        // first evaluated.
        std::unique_ptr<QObject> sheet(component.createWithInitialProperties({{"form", QVariant::fromValue<QObject*>(&form)}}));
        auto* item = qobject_cast<QQuickItem*>(sheet.get());
        item->setSize(QSizeF(390, 600));
        // The sheet is not opened by the router here, so it needs a size and a place in the window
        // to receive clicks. This sets the visual parent only; `sheet` still owns the item.
        item->setParentItem(m_host.window->contentItem());
        QTest::qWait(50);
        QCOMPARE(item->property("count").toInt(), 7);
        // Tiles are numbered by their place in the offered list, which leaves out position 1:
        // tiles 0, 1, 2, 3 stand for positions 0, 2, 3, 4. Tile 3 is therefore position 4, "slow".
        click(findItem(item, QStringLiteral("radioTile_3")));
        QCOMPARE(form.issueType(), i18n(QStringLiteral("slow")));
        // Taken out of the window before `sheet` deletes it at the end of the test.
        item->setParentItem(nullptr);
    }

    void installingTheExtensionHereShowsWhyItCannot()
    {
        m_host.router->pushPath(QStringLiteral("/system-extension-dialog"));
        QQuickItem* page = showTop();
        QQuickItem* install = findItem(page, QStringLiteral("macosExtension.install"));
        QCOMPARE(install->property("label").toString(), i18n(QStringLiteral("install_now")));
        // Noted before the click, so the check does not depend on how many pages lie below.
        const int depth = m_host.router->depth();
        click(install);
        QCOMPARE(m_host.router->depth(), depth + 1);
        // The error is an entry of the router's own stack, so its kind and title can be read there
        // without searching the window.
        QCOMPARE(m_host.router->entries().back().kind, StackEntryKind::dialog);
        QCOMPARE(m_host.router->entries().back().properties.value(QStringLiteral("title")).toString(),
                 i18n(QStringLiteral("error")));
    }

    void theLogPageShowsTheCoreLog()
    {
        QFile log(AppStorageUtils::appLogFile());
        QVERIFY(log.open(QIODevice::Append));
        // One line in the keyed form and one plain line with markup in it. Each must become one
        // row, so a line that does not parse is not dropped.
        log.write("level=info service=dns duration=3ms msg=\"lookup done\"\nplain line <b>x</b>\n");
        // Closing writes out the buffered text, which must be in the file before the page reads
        // it.
        log.close();
        m_host.router->pushPath(QStringLiteral("/logs"));
        QQuickItem* page = showTop();
        QQuickItem* list = findItem(page, QStringLiteral("logs.list"));
        QVERIFY(list);
        // The rows may arrive after the page is shown, so the count is polled.
        QTRY_COMPARE(list->property("count").toInt(), 2);
    }
};

QTEST_MAIN(TestSupportPages)
#include "tst_support_pages.moc"
