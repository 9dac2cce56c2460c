// The issue report form: which route types fill the issue field, what the validators let
// through, and a submission through the real bridge to the simulated core, accepted and
// refused.
#include "core/localization/i18n.h"
#include "features/logs/log_line.h"
#include "features/report_Issue/report_issue_model.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_service.h"
#include "support/sim_scenario.h"
#include "support/test_support.h"
#include "unit/router/log_recorder.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
// Collects what the form asks the program to show, in the order of the calls, so that a test can
// compare whole sequences.
struct Shown {
    QStringList snackBars;
    QList<QPair<QString, QString>> dialogs;
    QList<bool> busy;
};

// The real bridge and service around the simulated core, with counters and switches for the tests.
// Members are destroyed in reverse order, so the facade goes before the bridge and the environment
// goes last. Forms made by form() call back into this object, so a test must declare the fixture
// before its form.
struct CoreFixture {
    TestEnvironment env;
    std::shared_ptr<HalvixFFIService> bridge;
    std::unique_ptr<HalvixService> facade;
    Shown shown;
    // Counts calls from the form to the service, whether or not the core accepts them.
    int reports = 0;
    bool logFileFails = false;

    CoreFixture()
    {
        // Set before the bridge is created and initialised. The variable stays set for the rest of
        // the process.
        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        HalvixSetupSources sources;
        // Consent and locale are fixed, so the setup does not depend on the settings of the
        // machine.
        sources.telemetryConsent = [] { return false; };
        sources.localeCode = [] { return QStringLiteral("en_US"); };
        bridge = std::make_shared<HalvixFFIService>(std::move(sources));
        bridge->init();
        facade = std::make_unique<HalvixService>(bridge);
    }

    // Builds a form whose dependencies lead to the facade or to the records above. Without an
    // argument there is no account address to start from.
    std::unique_ptr<ReportIssueModel> form(std::optional<QString> accountEmail = {})
    {
        ReportIssueModel::Dependencies d;
        d.reportIssue = [this](const QString& e, const QString& t, const QString& desc, const QString& dev,
                               const QString& m) {
            // Counted before the call is passed on, so a refused report counts as well, while one
            // stopped by the validators does not.
            ++reports;
            return facade->reportIssue(e, t, desc, dev, m);
        };
        d.deviceAndModel = [] { return DeviceUtils::DeviceAndModel{QStringLiteral("Debian GNU/Linux"),
                                                                   QStringLiteral("Debian GNU/Linux 12 (bookworm)")}; };
        d.ensureLogFile = [this] {
            // The flag is read when the form asks for the log file, so a test may set it at any
            // time before submitting.
            if (logFileFails)
                throw std::runtime_error("no log directory");
            return QString();
        };
        // Captured by value, because the parameter is gone once form() has returned while the form
        // still calls this.
        d.accountEmail = [accountEmail] { return accountEmail; };
        d.setBusy = [this](bool on) { shown.busy << on; };
        d.showSnackBar = [this](const QString& t) { shown.snackBars << t; };
        d.showErrorDialog = [this](const QString& title, const QString& m) { shown.dialogs << qMakePair(title, m); };
        auto model = std::make_unique<ReportIssueModel>(d);
        return model;
    }

    // The reports the core wrote, one JSON object per line.
    QList<Json> savedReports() const
    {
        QList<Json> out;
        QFile file(env.appDirectory() + QStringLiteral("/simcore/issue-reports.jsonl"));
        // No file means that no report was written. The test of a refused report relies on getting
        // an empty list here.
        if (!file.open(QIODevice::ReadOnly))
            return out;
        while (!file.atEnd())
            out << Json::parse(file.readLine().toStdString());
        return out;
    }
};
} // namespace

class TestReportIssue : public QObject {
    Q_OBJECT

private slots:
    void theRouteTypeFillsTheIssueField_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("key");
        // `key` is the translation key of the expected issue, empty when the field must stay
        // empty. `logged` tells whether a parse error must appear in the log.
        QTest::addColumn<bool>("logged");
        QTest::newRow("3") << QVariant(QStringLiteral("3")) << "spinner_loads_endlessly" << false;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << "cannot_access_blocked_sites" << false;
        QTest::newRow("7 as a number") << QVariant(7) << "other" << false;
        // Position 1 is a known number, so it leaves the field empty without an error, unlike 8,
        // which is out of range.
        QTest::newRow("1 is not offered") << QVariant(QStringLiteral("1")) << "" << false;
        QTest::newRow("8") << QVariant(QStringLiteral("8")) << "" << true;
        QTest::newRow("-1") << QVariant(QStringLiteral("-1")) << "" << true;
        QTest::newRow("x") << QVariant(QStringLiteral("x")) << "" << true;
        // Only positions are accepted: the name of an issue is an error like any other text.
        QTest::newRow("Other") << QVariant(QStringLiteral("Other")) << "" << true;
        QTest::newRow("none") << QVariant() << "" << false;
    }
    void theRouteTypeFillsTheIssueField()
    {
        QFETCH(QVariant, type);
        QFETCH(QString, key);
        QFETCH(bool, logged);
        CoreFixture f;
        auto form = f.form();
        const auto logs = recordLogs();
        form->initialize(QVariant(QStringLiteral("#details")), type);
        // Recording ends before the checks, because a failing QCOMPARE returns at once and would
        // leave the recorder in place for the next test.
        setRootLogPrinter(nullptr);
        QCOMPARE(logs->contains(QStringLiteral("Error parsing issue type: ")), logged);
        QCOMPARE(form->issueType(), key.isEmpty() ? QString() : i18n(key));
        QCOMPARE(form->description(), QStringLiteral("#details"));
        // Seven issues are offered, never position 1.
        QCOMPARE(form->issueTypes().size(), 7);
    }

    void validatorsStopASubmissionBeforeTheCore_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<bool>("sent");
        // Each refused row breaks one rule alone: here the address is valid, and in the next two
        // rows the issue is.
        QTest::newRow("no issue") << "a@example.org" << "" << false;
        QTest::newRow("bad address") << "not an address" << "Slow" << false;
        QTest::newRow("no domain dot") << "a@example" << "Slow" << false;
        // The address is optional, so an empty one passes, while one that is filled in must be
        // well formed.
        QTest::newRow("empty address") << "" << "Slow" << true;
        QTest::newRow("address with blanks") << " a.b@example.org " << "Slow" << true;
    }
    void validatorsStopASubmissionBeforeTheCore()
    {
        QFETCH(QString, email);
        QFETCH(QString, issue);
        QFETCH(bool, sent);
        CoreFixture f;
        auto form = f.form();
        form->initialize({}, {});
        form->setEmail(email);
        form->chooseIssue(issue);
        // The spy must exist before submit(), or an answer given during that call would be missed.
        QSignalSpy done(form.get(), &ReportIssueModel::submitted);
        QCOMPARE(form->submit(), sent);
        // The service has been called by the time submit() returns, so this needs no waiting. Only
        // the answer does.
        QCOMPARE(f.reports, sent ? 1 : 0);
        // The answer may come at once or later.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), sent ? 1 : 0, 5000);
        if (issue.isEmpty())
            QCOMPARE(form->issueFieldError(form->issueType()), i18n(QStringLiteral("please_select_an_issue")));
    }

    void anAcceptedReportReachesTheCoreAndEmptiesTheForm()
    {
        CoreFixture f;
        f.logFileFails = true; // logged, and the report goes on
        auto form = f.form(QStringLiteral("user@example.org"));
        form->initialize({}, QVariant(QStringLiteral("4")));
        QCOMPARE(form->email(), QStringLiteral("user@example.org"));
        // The blanks and the newline at the ends must be gone in the saved report, which holds
        // "pages load slowly".
        form->setDescription(QStringLiteral("  pages load slowly\n"));
        QSignalSpy done(form.get(), &ReportIssueModel::submitted);
        QSignalSpy reset(form.get(), &ReportIssueModel::formReset);
        QVERIFY(form->submit());
        // A second press while the first is on its way sends nothing more.
        if (done.isEmpty())
            form->submit();
        // One answer for two presses. The second press is made only while no answer has come,
        // since an answered form is already empty and would be a different case.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(f.reports, 1);

        const QList<Json> saved = f.savedReports();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0]["email"], "user@example.org");
        QCOMPARE(QString::fromStdString(saved[0]["issueType"]), i18n(QStringLiteral("slow")));
        QCOMPARE(saved[0]["description"], "pages load slowly");
        QCOMPARE(saved[0]["device"], "Debian GNU/Linux");
        QCOMPARE(saved[0]["model"], "Debian GNU/Linux 12 (bookworm)");

        // Busy goes on once and off once, despite the second press. The extra parentheses keep the
        // comma inside the braces from splitting the macro's arguments.
        QCOMPARE(f.shown.busy, (QList<bool>{true, false}));
        QCOMPARE(f.shown.snackBars, QStringList{i18n(QStringLiteral("thanks_for_feedback"))});

        // The core logged the call in the keyed form the log viewer reads, without its texts.
        const QString coreLog = readTextFile(f.env.appDirectory() + QStringLiteral("/logs/halvix.log"));
        QVERIFY(!coreLog.contains(QStringLiteral("user@example.org")));
        std::optional<ParsedLog> logged;
        // The loop keeps the last matching line. If none matches, the optional stays empty and the
        // check below stops the test before it is read.
        for (const QString& line : coreLog.split(u'\n', Qt::SkipEmptyParts))
            if (line.contains(QStringLiteral("reportIssue")))
                logged = parseLogLine(line);
        QVERIFY(logged);
        QCOMPARE(logged->service, QStringLiteral("api"));
        QCOMPARE(logged->msg, QStringLiteral("reportIssue answered"));
        // Only the unit is checked, as the time varies: both "3ms" and "1.2s" end in s.
        QVERIFY(logged->duration.endsWith(u's'));
        QVERIFY(f.shown.dialogs.isEmpty());
        QCOMPARE(reset.count(), 1);
        QVERIFY(form->email().isEmpty());
        QVERIFY(form->issueType().isEmpty());
        QVERIFY(form->description().isEmpty());
        // The emptied issue field does not complain until the next submission.
        QVERIFY(form->issueFieldError(QString()).isEmpty());

        // An empty address and description are sent as they are.
        form->chooseIssue(i18n(QStringLiteral("other")));
        // The form was emptied by the first report, so only the required issue had to be chosen
        // again. The new report is appended as the second line, index 1.
        QVERIFY(form->submit());
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 5000);
        QCOMPARE(f.savedReports().size(), 2);
        QCOMPARE(f.savedReports()[1]["email"], "");
        QCOMPARE(f.savedReports()[1]["description"], "");
    }

    void aRefusedReportKeepsTheFormAndShowsWhy()
    {
        // The scenario is created before the fixture, so it is in place when the core starts and
        // outlives it. The answer is a string that itself holds JSON.
        SimScenario scenario(Json{{"functions", {{"reportIssue", {{"answer", R"({"error":"rate limited"})"}}}}}});
        CoreFixture f;
        auto form = f.form();
        form->initialize(QVariant(QStringLiteral("#abc")), QVariant(QStringLiteral("6")));
        // Set after initialize(), since this fixture has no account address to fill in.
        form->setEmail(QStringLiteral("user@example.org"));
        QSignalSpy done(form.get(), &ReportIssueModel::submitted);
        QVERIFY(form->submit());
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
        QCOMPARE(done.at(0).at(0).toBool(), false);

        QVERIFY(f.savedReports().isEmpty());
        // Busy must be taken back after a refusal too, or the program would stay blocked.
        QCOMPARE(f.shown.busy, (QList<bool>{true, false}));
        QCOMPARE(f.shown.dialogs.size(), 1);
        QCOMPARE(f.shown.dialogs[0].first, i18n(QStringLiteral("error")));
        // A refusal without a text of its own reads as the general one.
        QCOMPARE(f.shown.dialogs[0].second, i18n(QStringLiteral("error_occurred")));
        // The refusal is shown twice, in the dialog and in the snack bar, and the core's "rate
        // limited" appears in neither.
        QCOMPARE(f.shown.snackBars, QStringList{i18n(QStringLiteral("error_occurred"))});
        // All three fields keep their values, so the user can submit again without retyping.
        // Position 6 had filled the issue.
        QCOMPARE(form->email(), QStringLiteral("user@example.org"));
        QCOMPARE(form->issueType(), i18n(QStringLiteral("application_crashes")));
        QCOMPARE(form->description(), QStringLiteral("#abc"));
    }
};

QTEST_MAIN(TestReportIssue)
#include "tst_report_issue.moc"
