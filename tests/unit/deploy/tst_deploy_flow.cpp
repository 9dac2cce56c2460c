// The cloud-deployment pages' logic against a recording core: what each progress message
// opens, what the user's choices clear, and where the dialogs' buttons lead.
#include "core/common/service_locator.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/utils/web_view_window_service.h"
#include "features/private_server/deploy_models.h"
#include "features/private_server/private_server_notifier.h"
#include "support/test_support.h"
#include "unit/private_server/private_server_fakes.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Notes each request and answers it with success at once. Progress never follows from a request by
// itself: a test has to post the core's messages, and so decides when a deployment starts, fails
// or ends.
class RecordingServices : public FakePrivateServerServices {
public:
    QFuture<Result<void>> setUserInput(const QString& value, PrivateServerInput input) override
    {
        // Stored as name and value in the order of the calls, for example
        // "selectAccount=Personal", so one list comparison checks content, order and number of
        // requests.
        inputs << enumName(input) + "=" + value;
        return ready(Result<void>{});
    }
    QFuture<Result<void>> validateSession() override
    {
        ++validations;
        return ready(Result<void>{});
    }
    QFuture<Result<void>> startDeployment(const QString& location, const QString& name) override
    {
        // Location and name are joined by a bar, so a test sees exactly which name reached the
        // core, blanks included.
        starts << location + "|" + name;
        return ready(Result<void>{});
    }
    QFuture<Result<void>> cancelDeployment() override
    {
        ++cancels;
        return ready(Result<void>{});
    }
    QStringList inputs;
    QStringList starts;
    int validations = 0;
    int cancels = 0;
};

// A window without a screen that counts what is asked of it.
class SignInWindow : public WebViewWindow {
public:
    void close() override
    {
        ++closes;
        // Reports the closing just as if the window had gone, so that whoever opened it can let go
        // of its pointer. The count goes up first and is already right for the receivers.
        emit closed();
    }
    void raise() override { ++raises; }
    int closes = 0;
    int raises = 0;
};

class SignInWindows : public WebViewWindowService {
public:
    WebViewWindow* open(const QUrl&) override
    {
        // The service keeps ownership and callers get a plain pointer. It stays valid when the
        // vector grows, since only the unique_ptr moves, and windows are kept after closing so
        // that their counters can still be read.
        windows.push_back(std::make_unique<SignInWindow>());
        return windows.back().get();
    }
    std::vector<std::unique_ptr<SignInWindow>> windows;
};

// Runs the event loop several times because handling one event can queue the next, as when a
// finished future leads to a signal and that to a page. It doesn't wait for timers.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Lists the stack from the bottom up. Dialogs have no route and get a placeholder, so an
// unexpected dialog shows up in a comparison.
QStringList pageNames(const AppRouter& router)
{
    QStringList names;
    for (const StackEntry& e : router.entries())
        names << (e.route ? e.route->name() : QStringLiteral("<dialog>"));
    return names;
}

int count(const AppRouter& router, const QString& name) { return int(pageNames(router).count(name)); }

// Returns the content of the lowest dialog on the stack. An empty result means that there is no
// dialog or that it has no content.
QString dialogContent(const AppRouter& router)
{
    for (const StackEntry& e : router.entries())
        if (e.kind == StackEntryKind::dialog)
            return e.properties.value("content").toString();
    return {};
}

} // namespace

class TestDeployFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Shared with the notifier, so what a test posts here reaches the models through the notifier,
    // and what they request is recorded here.
    std::shared_ptr<RecordingServices> m_core;
    std::unique_ptr<PrivateServerNotifier> m_notifier;
    std::unique_ptr<AppRouter> m_router;

private slots:
    void init()
    {
        // The environment is made first because the objects after it are to live inside it.
        m_env = std::make_unique<TestEnvironment>();
        m_core = std::make_shared<RecordingServices>();
        m_notifier = std::make_unique<PrivateServerNotifier>(m_core);
        m_router = std::make_unique<AppRouter>();
    }

    void cleanup()
    {
        // Taken down in reverse order of creation. The models are locals of the tests and are gone
        // by now, which they must be, as they hold plain pointers to the router and the notifier.
        m_router.reset();
        m_notifier.reset();
        m_env.reset();
    }

    // Both functions split at a comma followed by one blank. splitAccounts keeps the pieces as
    // they are, splitTrimmed trims them and drops empty ones: "p1, , p2 " gives "p1", "" and "p2 "
    // in the first case, "p1" and "p2" in the second. A comma alone doesn't split.
    void splitsTheCoresLists_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QStringList>("trimmed");
        QTest::newRow("two") << "a, b" << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("two blanks") << "a,  b" << QStringList{"a", " b"} << QStringList{"a", "b"};
        QTest::newRow("empty piece") << "p1, , p2 " << QStringList{"p1", "", "p2 "} << QStringList{"p1", "p2"};
        QTest::newRow("no blank after comma") << "x,y" << QStringList{"x,y"} << QStringList{"x,y"};
    }

    void splitsTheCoresLists()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, trimmed);
        QCOMPARE(DeployText::splitAccounts(data), accounts);
        QCOMPARE(DeployText::splitTrimmed(data), trimmed);
    }

    void providerChoiceReactsOnlyOnTop()
    {
        m_router->push(routes::PrivateServerSetup());
        // Made after the push, so that its page is on top when the accounts arrive.
        PrivateServerSetupModel setup(m_notifier.get(), m_router.get(), nullptr);
        settle();
        m_core->post("EventTypeAccounts", QStringLiteral("a,  b"));
        settle();
        QCOMPARE(pageNames(*m_router), (QStringList{"Home", "PrivateServerSetup", "PrivateServerDetails"}));
        const auto* args = std::get_if<PrivateServerDetailsArgs>(&m_router->entries().back().route->args());
        QVERIFY(args);
        // The second account keeps its leading blank, so the page gets the names just as the core
        // spelled them.
        QCOMPARE(args->accounts, (QStringList{"a", " b"}));
        QVERIFY(!args->isPreFilled);

        // With the details step on top, the provider choice stays quiet.
        m_core->post("EventTypeOnlyCompartment");
        m_core->post("EventTypeValidationError", {}, QStringLiteral("account is not active"));
        settle();
        // Home, the provider choice and the details step. A second details page or an error dialog
        // would make it four or more.
        QCOMPARE(m_router->depth(), 3);
    }

    // The provider's sign-in page opens in one window per flow: pressing Continue again brings
    // it to the front, and the provider's answer closes it.
    void signInWindowIsOnePerFlowAndClosesOnAnswer()
    {
        auto windows = std::make_shared<SignInWindows>();
        // The service is set for the whole program, so it is taken out again at the end of the
        // test. The local pointer is kept to look at the windows.
        setWebViewWindowService(windows);
        m_router->push(routes::PrivateServerSetup());
        PrivateServerSetupModel setup(m_notifier.get(), m_router.get(), nullptr);
        settle();
        setup.continueWith("digitalOcean");
        m_core->post("openBrowser", QStringLiteral("https://127.0.0.1:8080/oauth/authorize?state=1"));
        settle();
        QCOMPARE(windows->windows.size(), size_t(1));
        // No further openBrowser message is posted, so the raise counted below comes from the
        // press alone.
        setup.continueWith("digitalOcean");
        settle();
        QCOMPARE(windows->windows.size(), size_t(1));
        QCOMPARE(windows->windows[0]->raises, 1);
        // Any window still open has to go once the provider has answered, and the accounts are
        // that answer.
        m_core->post("EventTypeAccounts", QStringLiteral("Personal"));
        settle();
        QCOMPARE(windows->windows[0]->closes, 1);
        setWebViewWindowService(nullptr);
    }

    void accountChangeClearsProjectAndLocation()
    {
        PrivateServerDetailsModel details(m_notifier.get(), m_router.get(), nullptr);
        details.setAccounts({"Personal", "Team"});
        details.chooseAccount("Personal");
        // No settle is needed after these posts: the model has taken the list over by the time
        // post returns.
        m_core->post("EventTypeProjects", QStringLiteral("p1, , p2 "));
        QCOMPARE(details.projects(), (QStringList{"p1", "p2"}));
        m_core->post("EventTypeProjects", QString());
        QCOMPARE(details.projects(), (QStringList{"p1", "p2"})); // empty data changes nothing
        details.chooseProject("p1");
        m_core->post("EventTypeLocations", QStringLiteral("nyc1 - new-york-1 [US], ams3 - amsterdam-3 [NL]"));
        details.chooseLocation("ams3 - amsterdam-3 [NL]");
        details.setServerName("Home");
        QVERIFY(details.startEnabled());

        // Projects belong to an account and locations to a project, so another account makes both
        // lists and both choices stale. The server name stays, yet Start goes off for want of a
        // project and a location.
        details.chooseAccount("Team");
        QVERIFY(details.projects().isEmpty());
        QVERIFY(details.selectedProject().isEmpty());
        QVERIFY(details.locations().isEmpty());
        QVERIFY(!details.hasLocation());
        QVERIFY(!details.startEnabled());
        // An empty choice isn't sent on. The recorded list ends with "Team", and it holds no
        // location either, as that goes to the core only with the start.
        details.chooseAccount("");
        QCOMPARE(m_core->inputs, (QStringList{"selectAccount=Personal", "selectProject=p1", "selectAccount=Team"}));
    }

    // A pre-filled page needs a location and a name, the full page a project as well. The name is
    // judged without its outer blanks, so "  Home  " counts and "   " doesn't.
    void startRule_data()
    {
        QTest::addColumn<bool>("preFilled");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("pre-filled, location and name") << true << "" << "nyc1 - new-york-1 [US]" << "  Home  " << true;
        QTest::newRow("pre-filled, blank name") << true << "" << "nyc1 - new-york-1 [US]" << "   " << false;
        QTest::newRow("full, no project") << false << "" << "nyc1 - new-york-1 [US]" << "Home" << false;
        QTest::newRow("full, all") << false << "p1" << "nyc1 - new-york-1 [US]" << "Home" << true;
    }

    void startRule()
    {
        QFETCH(bool, preFilled);
        QFETCH(QString, project);
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        PrivateServerDetailsModel details(m_notifier.get(), m_router.get(), nullptr);
        details.setPreFilled(preFilled);
        if (!project.isEmpty()) {
            // The account comes first and the location last, because choosing an account clears
            // the project and the location.
            details.chooseAccount("Personal");
            details.chooseProject(project);
        }
        // No location list has been posted, so the choice is taken as given and not checked
        // against a list.
        details.chooseLocation(location);
        details.setServerName(name);
        QCOMPARE(details.startEnabled(), enabled);
    }

    // Each press of Start opens the progress page of its own deployment, also when the core's
    // start event repeats the kept status; a start event with no press pending opens none,
    // and Start stays off while a deployment runs.
    void everyStartShowsItsOwnProgress()
    {
        m_router->push(routes::PrivateServerDetails({}, true));
        PrivateServerDetailsModel details(m_notifier.get(), m_router.get(), nullptr);
        // The model isn't connected to the pushed route, so it has to be told separately that it
        // is pre-filled.
        details.setPreFilled(true);
        details.chooseLocation("ams3 - amsterdam-3 [NL]");
        details.setServerName("  Home  ");
        m_core->post("EventTypeProvisioningStarted"); // an old job's, no press pending
        settle();
        QCOMPARE(count(*m_router, "PrivateServerDeploy"), 0);

        details.startDeployment();
        settle();
        // Start goes off with the press itself, before the core has reported anything, so a second
        // press can't start a second job.
        QVERIFY(!details.startEnabled());
        m_core->post("EventTypeProvisioningStarted");
        settle();
        QCOMPARE(count(*m_router, "PrivateServerDeploy"), 1);
        const auto* args = std::get_if<PrivateServerDeployArgs>(&m_router->entries().back().route->args());
        QVERIFY(args);
        QCOMPARE(args->serverName, QString("  Home  ")); // as typed, for the dialog at the end
        // The core gets the trimmed name, while the page above keeps the blanks.
        QCOMPARE(m_core->starts, QStringList{"ams3 - amsterdam-3 [NL]|Home"});

        // The first one ends; the second Start on the same page gets a page of its own.
        m_core->post(PrivateServerNotifier::kCompleted,
                     QStringLiteral(R"({"tag":"Home","external_ip":"203.0.113.9","port":"8443","access_token":"x","location":"ams3 - amsterdam-3 [NL]","protocol":"vless"})"));
        settle();
        // No progress model exists in this test to close the page, so it is removed by hand to
        // return to the details step.
        m_router->pop();
        QVERIFY(!details.startEnabled()); // "Home" is taken now
        // A new name is enough to enable Start again, which shows that the finished job no longer
        // blocks it.
        details.setServerName("Office");
        QVERIFY(details.startEnabled());
        details.startDeployment();
        settle();
        m_core->post("EventTypeProvisioningStarted");
        settle();
        // One and not two, because the first progress page was popped above.
        QCOMPARE(count(*m_router, "PrivateServerDeploy"), 1);
        QCOMPARE(m_router->topRouteName(), QString("PrivateServerDeploy"));
        // Fetched anew, since the earlier pointer led into the entry that has been popped.
        args = std::get_if<PrivateServerDeployArgs>(&m_router->entries().back().route->args());
        QCOMPARE(args->serverName, QString("Office"));
    }

    // The progress page knows its deployment runs until it ends (Back asks first then), and
    // cancelling really asks the core to cancel.
    void progressPageFollowsItsDeployment()
    {
        m_router->push(routes::PrivateServerDeploy("Home"));
        PrivateServerDeployModel deploy(m_notifier.get(), m_router.get(), nullptr);
        deploy.setProperty("serverName", "Home");
        QSignalSpy succeeded(&deploy, &PrivateServerDeployModel::deploymentSucceeded);
        // An open progress page alone doesn't count as a running deployment.
        QVERIFY(!deploy.running());
        // Started through the notifier and not the model, so the model has to learn of it from the
        // notifier's state.
        m_notifier->startDeployment("ams3 - amsterdam-3 [NL]", "Home");
        settle();
        QVERIFY(deploy.running());
        deploy.cancelDeployment();
        settle();
        // Cancelling is only a request. The deployment counts as running until the core confirms
        // with the message posted next.
        QCOMPARE(m_core->cancels, 1);
        m_core->post("EventTypeProvisioningCancelled");
        settle();
        QVERIFY(!deploy.running());
        QCOMPARE(succeeded.count(), 0);
        // Only Home is left: the confirmed cancellation has closed the progress page.
        QCOMPARE(m_router->depth(), 1);
    }

    void retryReturnsToTheProviderChoice_data()
    {
        QTest::addColumn<bool>("fromSetup");
        QTest::addColumn<QStringList>("after");
        // The full stack is Home, ServerSelection, PrivateServerSetup, details, progress and the
        // dialog. Retry removes the last three and stops at the provider choice.
        QTest::newRow("opened from the provider choice")
            << true << QStringList{"Home", "ServerSelection", "PrivateServerSetup"};
        // With no provider choice to stop at, everything above Home is removed.
        QTest::newRow("no provider choice open") << false << QStringList{"Home"};
    }

    void retryReturnsToTheProviderChoice()
    {
        QFETCH(bool, fromSetup);
        QFETCH(QStringList, after);
        if (fromSetup) {
            m_router->push(routes::ServerSelection());
            m_router->push(routes::PrivateServerSetup());
        }
        m_router->push(routes::PrivateServerDetails({"Personal"}));
        m_router->push(routes::PrivateServerDeploy("Home"));
        PrivateServerDeployModel deploy(m_notifier.get(), m_router.get(), nullptr);
        QSignalSpy failed(&deploy, &PrivateServerDeployModel::deploymentFailed);
        m_notifier->startDeployment("blr1 - bangalore-1 [IN]", "Home");
        settle();
        // Errors travel in the third argument, and the data in the second stays empty.
        m_core->post("EventTypeProvisioningError", {}, QStringLiteral("no capacity"));
        settle();
        QCOMPARE(failed.count(), 1);
        // Retry has to remove this dialog too. Popping a fixed number of pages would leave one too
        // many.
        AppDialog::errorDialog(*m_router, "t", "c"); // the failure dialog stands on top
        deploy.retry();
        QCOMPARE(pageNames(*m_router), after);
    }

    void billingReasonIsShownTranslatedOnlyAfterContinue()
    {
        m_router->push(routes::PrivateServerSetup());
        m_router->push(routes::PrivateServerAddBilling());
        PrivateServerAddBillingModel billing(m_notifier.get(), m_router.get(), nullptr);
        settle();
        // Continue hasn't been pressed, so this failure isn't an answer to anything the user did
        // on this page and must stay silent.
        m_core->post("EventTypeValidationError", {}, QStringLiteral("not signed in to the provider"));
        settle();
        QVERIFY(dialogContent(*m_router).isEmpty());

        // Clears the status kept from the first message, so that the same message below counts as
        // a new answer.
        m_notifier->resetPrivateServerState();
        billing.continueClicked();
        // Checked without settle: the request goes out during the click itself.
        QCOMPARE(m_core->validations, 1);
        m_core->post("EventTypeValidationError", {}, QStringLiteral("not signed in to the provider"));
        settle();
        // The core's reason reaches the user in their language (title-cased on the way).
        QCOMPARE(dialogContent(*m_router), QString("provider_sign_in_needed"));
    }

    // The provider choice reacts only while it is on top, but this page has to go on even when the
    // user has opened the manual setup above it.
    void billingFollowsAccountsEvenBelowAnotherPage()
    {
        m_router->push(routes::PrivateServerAddBilling());
        PrivateServerAddBillingModel billing(m_notifier.get(), m_router.get(), nullptr);
        m_router->push(routes::ManuallyServerSetup());
        settle();
        m_core->post("EventTypeOnlyCompartment");
        settle();
        QCOMPARE(m_router->topRouteName(), QString("PrivateServerDetails"));
        const auto* args = std::get_if<PrivateServerDetailsArgs>(&m_router->entries().back().route->args());
        // This message brings no account names, so the details page opens pre-filled with an empty
        // list.
        QVERIFY(args && args->isPreFilled && args->accounts.isEmpty());
    }
};

QTEST_MAIN(TestDeployFlow)
#include "tst_deploy_flow.moc"
