#include "core/extensions/snack_bar_service.h"
#include "core/localization/localization.h"
#include "core/localization/translation_table.h"
#include "core/services/logging/logger.h"
#include "core/utils/url_launcher.h"
#include "core/utils/url_utils.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// The two flags fail different stages: launchable rejects a link when asked beforehand, opens
// makes the attempt itself fail. Web views go to a separate list, so the two ways of opening can't
// be confused.
class RecordingLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return launchable; }
    bool launch(const QUrl& url) override
    {
        launched.append(url);
        return opens;
    }
    void openWebView(const QUrl& url) override { webViews.append(url); }

    bool launchable = true;
    bool opens = true;
    QList<QUrl> launched;
    QList<QUrl> webViews;
};

class RecordingPrinter : public LogPrinter {
public:
    // Records are kept as objects, not as formatted text, so tests can compare level, message,
    // error and stack trace separately.
    void print(const LogRecord& record) override { records.append(record); }
    QList<LogRecord> records;
};
} // namespace

class TestUrlUtils : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<RecordingLauncher> m_launcher;
    std::shared_ptr<RecordingPrinter> m_log;

private slots:
    void init()
    {
        // The same object is installed globally and kept in the member, so the test can adjust and
        // inspect what the helpers use. A new one for each test or data row lets counts start at
        // zero.
        setUrlLauncher(m_launcher = std::make_shared<RecordingLauncher>());
        setRootLogPrinter(m_log = std::make_shared<RecordingPrinter>());
    }
    void cleanup()
    {
        setUrlLauncher(nullptr);
        setRootLogPrinter(nullptr);
        Localization::table().clear();
    }

    void opensOnlyWebLinksWithTheDesktop_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("launchable");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/faq" << true << true;
        QTest::newRow("http") << "http://example.org" << true << true;
        QTest::newRow("launcher refuses") << "https://example.org" << false << false;
        // The launcher would accept this link, so the refusal has to come from the scheme check in
        // the helper. The same holds for the next row.
        QTest::newRow("local file") << "file:///etc/passwd" << true << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << true << false;
    }
    void opensOnlyWebLinksWithTheDesktop()
    {
        QFETCH(QString, link);
        QFETCH(bool, launchable);
        QFETCH(bool, opened);
        m_launcher->launchable = launchable;
        Localization::table().add("en-US", {{"could_not_open_link", "Cannot open %s"}});
        // A spy records only signals sent after its creation, so it has to exist before openUrl is
        // called.
        QSignalSpy snackBars(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        UrlUtils::openUrl(link);
        QCOMPARE(m_launcher->launched.size(), opened ? 1 : 0);
        if (!opened) {
            QCOMPARE(snackBars.size(), 1);
            // The link replaces the %s of the translated text. The log message below has its own
            // fixed wording and doesn't depend on the translation.
            QCOMPARE(snackBars.first().first().toString(), "Cannot open " + link);
            QCOMPARE(m_log->records.size(), 1);
            QCOMPARE(m_log->records.first().level, LogLevel::Error);
            QCOMPARE(m_log->records.first().message, "Could not launch " + link);
        }
    }

    void openUrlRefusesTextThatIsNoLink()
    {
        // Text that can't be parsed as a URL raises an exception, unlike a well-formed link with a
        // refused scheme, which is reported to the user and logged.
        QVERIFY_THROWS_EXCEPTION(UrlUtils::UrlError, UrlUtils::openUrl("https://exa mple.org"));
        QVERIFY(m_launcher->launched.isEmpty());
    }

    void failedLaunchIsLoggedAndShownWhileTheViewLives_data()
    {
        QTest::addColumn<bool>("launchable");
        QTest::addColumn<QString>("error");
        // The logged error tells the stages apart: "Cannot open" when canLaunch says no, "Failed
        // to open" when the launch was tried and returned false.
        QTest::newRow("cannot open") << false << "Cannot open https://forum.example.org";
        QTest::newRow("opening fails") << true << "Failed to open https://forum.example.org";
    }
    void failedLaunchIsLoggedAndShownWhileTheViewLives()
    {
        QFETCH(bool, launchable);
        QFETCH(QString, error);
        // This wording differs from both logged errors, so the snack bar check proves that the
        // translated text is shown and not the internal error.
        Localization::table().add("en-US", {{"could_not_open_link", "Could not open %s"}});
        m_launcher->launchable = launchable;
        m_launcher->opens = false;
        QSignalSpy snackBars(&SnackBarService::instance(), &SnackBarService::showSnackBarError);

        // Any QObject will do as the view. It stays alive during the call, which is the condition
        // for showing the snack bar.
        auto view = std::make_unique<QObject>();
        UrlUtils::tryLaunchExternalUrl(view.get(), "https://forum.example.org");
        QCOMPARE(m_log->records.size(), 1);
        QCOMPARE(m_log->records.first().message, "Unable to launch url");
        QCOMPARE(m_log->records.first().error, std::optional<QString>(error));
        // The record also carries a stack trace, which has to be passed along with the error.
        QVERIFY(m_log->records.first().stackTrace.has_value());
        QCOMPARE(snackBars.size(), 1);
        QCOMPARE(snackBars.first().first().toString(), "Could not open https://forum.example.org");

        // Without a view there is nobody to tell.
        UrlUtils::tryLaunchExternalUrl(nullptr, "https://forum.example.org");
        // The count still includes the snack bar of the first call, so 1 means the second call
        // added none.
        QCOMPARE(snackBars.size(), 1);
    }

    void webViewsOpenOnlyWebLinks()
    {
        UrlUtils::openWithSystemBrowser("https://t.me/example_bot");
        // openWithSystemBrowser hands the link to openWebView of the launcher, so it appears in
        // webViews and not in launched.
        QCOMPARE(m_launcher->webViews, QList<QUrl>{QUrl("https://t.me/example_bot")});

        // For the same refused link this helper throws, while openWebview below handles the
        // failure itself by logging it and showing a snack bar.
        QVERIFY_THROWS_EXCEPTION(UrlUtils::UrlError, UrlUtils::openWithSystemBrowser("file:///etc/passwd"));
        Localization::table().add("en-US", {{"could_not_open_link", "Cannot open %s"}});
        QSignalSpy snackBars(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        UrlUtils::openWebview("file:///etc/passwd");
        QCOMPARE(snackBars.size(), 1);
        QCOMPARE(snackBars.first().first().toString(), QStringLiteral("Cannot open file:///etc/passwd"));
        // The one entry is the web link from the start of the test, so neither refused call
        // reached the launcher.
        QCOMPARE(m_launcher->webViews.size(), 1);
        // The newest record is read, so the check doesn't depend on whether the earlier calls
        // logged anything.
        QCOMPARE(m_log->records.last().message, "Failed to open webview");
        QCOMPARE(m_log->records.last().error, std::optional<QString>("Cannot open file:///etc/passwd"));
    }
};

QTEST_GUILESS_MAIN(TestUrlUtils)
#include "tst_url_utils.moc"
