// Every e-mail account flow end to end: the pages' model against the simulated core, with the
// real router, settings holder, home holder and store. Codes are read from the core's mailbox
// file, as a person would read them from their e-mail. After each flow no password or code
// may be found in any log file.
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/common/app_assets.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"
#include "core/widgets/kit_setup.h"
#include "features/auth/account_navigation.h"
#include "features/auth/auth_flow_model.h"
#include "features/auth/auth_notifier.h"
#include "features/auth/oauth_login.h"
#include "features/home/home_notifier.h"
#include "features/setting/app_setting_notifier.h"
#include "halvix/background.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_library.h"
#include "halvix/halvix_service.h"
#include "support/loopback_page.h"
#include "support/test_support.h"

#include <QDirIterator>
#include <QUrlQuery>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>
#include <memory>
#include <nlohmann/json.hpp>

namespace {
const QString kPassword = QStringLiteral("Halvix-Demo-2026");
const QString kDemo = QStringLiteral("demo@halvix.test");
const QString kFull = QStringLiteral("full@halvix.test");

AppRouter& router() { return *sl().get<AppRouter>(); }
AppSettingNotifier& settings() { return *StateContainer::instance().read<AppSettingNotifier>(); }
HomeNotifier& home() { return *StateContainer::instance().read<HomeNotifier>(); }

// The program's services on the simulated core, in a fresh home, logging to its log file.
struct Fixture {
    TestEnvironment env;
    QStringList secrets;

    Fixture()
    {
        HalvixLibrary::setExecutablePathForTesting(QStringLiteral(HALVIX_BINARY_DIR) + "/halvix");
        initLogger(AppStorageUtils::uiLogFile());
        sl().registerLazySingleton<LocalStorageService>([] { return std::make_shared<LocalStorageService>(); });
        sl().get<LocalStorageService>()->init().waitForFinished();
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        sl().registerLazySingleton<HalvixFFIService>([] { return std::make_shared<HalvixFFIService>(); });
        sl().get<HalvixFFIService>()->init();
        // The home holder's first fetch is part of every start.
        QTRY_VERIFY_WITH_TIMEOUT(!home().isLoading(), 10000);
        secrets << kPassword;
        DialogExtensions::hideLoadingDialog();
    }

    QString mailbox() const { return readTextFile(env.appDirectory() + "/simcore/mailbox.txt"); }
    // The last code mailed to the address.
    QString lastCode(const QString& address)
    {
        const QStringList lines = mailbox().split('\n', Qt::SkipEmptyParts);
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (it->startsWith(address + ' ')) {
                secrets << it->section(' ', 1);
                return it->section(' ', 1);
            }
        return {};
    }
    // Every text of every file in the logs directory.
    QString allLogs() const
    {
        QString all;
        QDirIterator it(env.appDirectory() + "/logs", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += readTextFile(it.next());
        return all;
    }
    // No secret of the flow reached a log; no error was logged by the flow's successes.
    void verifyLogsClean(bool noErrors = true) const
    {
        const QString logs = allLogs();
        QVERIFY(!logs.isEmpty());
        for (const QString& s : secrets)
            QVERIFY2(!logs.contains(s), qPrintable("a secret reached the log: " + s.left(2) + "…"));
        if (noErrors)
            QVERIFY2(!logs.contains(QStringLiteral("level=Error")), qPrintable(logs.right(2000)));
    }
};

// A page's model made from the arguments of the route on top, as the page makes it.
std::unique_ptr<AuthFlowModel> pageModel()
{
    auto m = std::make_unique<AuthFlowModel>();
    const auto& top = router().entries().back();
    if (!top.route)
        return m;
    const RouteArgs& args = top.route->args();
    if (const auto* a = std::get_if<SignInPasswordArgs>(&args)) {
        m->setEmail(a->email);
        m->setFromChangeEmail(a->fromChangeEmail);
    } else if (const auto* a = std::get_if<AddEmailArgs>(&args)) {
        m->setAuthFlowName(enumName(a->authFlow));
        m->setHasPassword(a->password.has_value());
        m->setPassword(a->password.value_or(QString()));
    } else if (const auto* a = std::get_if<ConfirmEmailArgs>(&args)) {
        m->setEmail(a->email);
        m->setAuthFlowName(enumName(a->authFlow));
        m->setHasPassword(a->password.has_value());
        m->setPassword(a->password.value_or(QString()));
    } else if (const auto* a = std::get_if<CreatePasswordArgs>(&args)) {
        m->setEmail(a->email);
        m->setCode(a->code);
    } else if (const auto* a = std::get_if<ResetPasswordArgs>(&args)) {
        m->setEmail(a->email);
        m->setCode(a->code);
    }
    return m;
}

QString top() { return router().topRouteName(); }
bool topIsDialog() { return router().entries().back().kind == StackEntryKind::dialog; }
QStringList stackNames()
{
    QStringList names;
    for (const auto& e : router().entries())
        names << (e.route ? e.route->name() : QStringLiteral("<dialog>"));
    return names;
}

UserResponse record() { return home().value().value(); }

// Signs in through the two pages and waits for the home screen.
void signIn(const QString& email, const QString& password)
{
    AuthFlowModel emailPage;
    router().push(routes::SignInEmail());
    emailPage.signInWithEmail(email);
    QCOMPARE(top(), QStringLiteral("SignInPassword"));
    auto passwordPage = pageModel();
    passwordPage->signInWithPassword(password);
    QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
}

Result<UserResponse> coreLogin(const QString& email, const QString& password)
{
    return awaitOnUiThread(halvixService().login(email, password));
}

// The router's stack shown in a window as the program shows it, for a user at the keyboard.
// It starts on the support page: the home page would open the introduction on its own.
struct ShownStack {
    QQuickView view;

    bool open()
    {
        router().resetTo({routes::Support()});
        installKit(*view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(390, 800);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Halvix/halvix_app/RouteStack.qml")));
        view.show();
        view.requestActivate();
        return view.status() == QQuickView::Ready && QTest::qWaitForWindowActive(&view);
    }
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(&view, c.toLatin1());
    }
    void key(Qt::Key key) { QTest::keyClick(&view, key); }
    QQuickItem* find(const QString& name) const { return view.rootObject()->findChild<QQuickItem*>(name); }
};
// Whom the core has signed in on this installation ("" for nobody).
QString coreSession()
{
    const auto user = awaitOnUiThread(halvixService().getUserData());
    return user && user->success() ? QString::fromStdString(user->legacyuserdata().email()) : QString();
}

// A token of the core's identity provider for the address, as its page hands it back.
QString providerToken(const QString& email)
{
    const auto address = awaitOnUiThread(halvixService().getOAuthLoginUrl(QStringLiteral("google")));
    if (!address)
        return {};
    QUrl signIn(*address);
    signIn.setPath(QStringLiteral("/idp/google/signin"));
    signIn.setQuery("state=" + QUrlQuery(signIn).queryItemValue("state") + "&email="
                    + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    const QUrl back = getLoopbackPage(signIn).location;
    return QUrlQuery(back).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
}

// The provider's token, neither in the settings the program holds nor in those it stored.
void verifyNoStoredToken()
{
    QCOMPARE(settings().state().oAuthToken, QString());
    const auto stored = sl().get<LocalStorageService>()->getAppSetting();
    QVERIFY(stored);
    QCOMPARE(stored->oAuthToken, QString());
}

// Starts a sign-up of the address and waits for the code page; the temporary password is
// added to the flow's secrets.
void startSignUp(Fixture& f, const QString& address)
{
    router().push(routes::AddEmail());
    auto addPage = pageModel();
    addPage->addEmailContinue(address);
    QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
    if (const auto& p = router().entries().back().route->argsAs<ConfirmEmailArgs>()->password)
        f.secrets << *p;
}

// Gives the code page the last code mailed to the address and sets the password.
void finishSignUp(Fixture& f, const QString& address, const QString& chosen)
{
    auto confirmPage = pageModel();
    confirmPage->confirmCode(f.lastCode(address));
    QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("CreatePassword"), 10000);
    auto createPage = pageModel();
    createPage->createPassword(chosen);
    QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
}
} // namespace

class TestAccountFlows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }
    void init() { qunsetenv("HALVIX_SIM_SCENARIO"); }

    void freshStartLogsNoErrorAndNobodyIsSignedIn()
    {
        Fixture f;
        QVERIFY(home().hasUser());
        QVERIFY(record().legacyuserdata().email().empty());
        QVERIFY(!record().legacyuserdata().deviceid().empty());
        QVERIFY(!settings().state().userLoggedIn);
        QVERIFY(!f.allLogs().contains(QStringLiteral("Error getting user data")));
        f.verifyLogsClean();
    }

    void signInTrimsThePasswordAndStoresTheRecord()
    {
        Fixture f;
        signIn(kDemo, "  " + kPassword + " ");
        QVERIFY(settings().state().userLoggedIn);
        QCOMPARE(settings().state().email, kDemo);
        QCOMPARE(QString::fromStdString(record().legacyuserdata().email()), kDemo);
        const UserResponse rec = record();
        const auto& data = rec.legacyuserdata();
        QCOMPARE(data.devices_size(), 1);
        QCOMPARE(data.devices(0).id(), data.deviceid());
        // The stored copy is what the next start shows first.
        QCOMPARE(QString::fromStdString(sl().get<LocalStorageService>()->getUser()->legacyuserdata().email()), kDemo);
        f.verifyLogsClean();
    }

    // Enter submits only a form that could be submitted, and never under the busy overlay;
    // submitting the field with a bad address says so.
    void enterKeyOnTheEmailPage()
    {
        Fixture f;
        router().push(routes::SignInEmail());
        AuthFlowModel page;
        QSignalSpy errors(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        page.enterSignInEmail(QStringLiteral("not-an-address"));
        QCOMPARE(errors.size(), 0);
        page.signInWithEmail(QStringLiteral("not-an-address"));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), i18n(QStringLiteral("invalid_email")));
        QCOMPARE(top(), QStringLiteral("SignInEmail"));
        DialogExtensions::showLoadingDialog();
        page.enterSignInEmail(kDemo);
        QCOMPARE(top(), QStringLiteral("SignInEmail"));
        DialogExtensions::hideLoadingDialog();
        page.enterSignInEmail(kDemo);
        QCOMPARE(top(), QStringLiteral("SignInPassword"));
        // On the password page Enter on an empty field does nothing.
        auto passwordPage = pageModel();
        passwordPage->enterSignInPassword(QString());
        QTest::qWait(100);
        QCOMPARE(top(), QStringLiteral("SignInPassword"));
        QVERIFY(!BusyOverlayService::instance().isVisible());
    }

    // From the keyboard alone: each page takes typing as soon as it is shown, and one Enter
    // is one step (the password page is opened once, the sign-in is sent once).
    void signInFromTheKeyboard()
    {
        Fixture f;
        ShownStack stack;
        QVERIFY(stack.open());
        router().push(routes::SignInEmail());
        QTRY_VERIFY(stack.find(QStringLiteral("signInEmail.screen")));
        stack.type(kDemo);
        stack.key(Qt::Key_Return);
        QCOMPARE(stackNames(), (QStringList{"Support", "SignInEmail", "SignInPassword"}));
        QTRY_VERIFY(stack.find(QStringLiteral("signInPassword.screen")));
        stack.type(kPassword);
        stack.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
        QVERIFY(settings().state().userLoggedIn);
        QCOMPARE(settings().state().email, kDemo);
        QVERIFY(!BusyOverlayService::instance().isVisible());
        f.verifyLogsClean();
    }

    void wrongPasswordShowsTheErrorDialogAndStays()
    {
        Fixture f;
        f.secrets << QStringLiteral("Not-The-Password-1");
        router().push(routes::SignInPassword(kDemo));
        auto page = pageModel();
        page->signInWithPassword(QStringLiteral("Not-The-Password-1"));
        QTRY_VERIFY_WITH_TIMEOUT(topIsDialog(), 10000);
        QCOMPARE(top(), QStringLiteral("SignInPassword"));
        QVERIFY(!settings().state().userLoggedIn);
        QVERIFY(!BusyOverlayService::instance().isVisible());
        f.verifyLogsClean(false);
    }

    void deviceLimitThenRemovalThenSignIn()
    {
        Fixture f;
        router().push(routes::SignInPassword(kFull));
        auto page = pageModel();
        page->signInWithPassword(kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("DeviceLimitReached"), 10000);
        QVERIFY(!settings().state().userLoggedIn);
        const auto* args = router().entries().back().route->argsAs<DeviceLimitReachedArgs>();
        QVERIFY(args);
        QCOMPARE(args->devices.size(), 3);
        const QString removed = QString::fromStdString(args->devices.first().id());
        // The route's text form lists the devices but never the password.
        QVERIFY(!args->toString().contains(kPassword));

        AuthFlowModel limitPage;
        limitPage.removeDeviceAndLogin(removed);
        QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
        QVERIFY(settings().state().userLoggedIn);
        QCOMPARE(settings().state().email, kFull);
        const UserResponse rec = record();
        const auto& data = rec.legacyuserdata();
        QCOMPARE(data.devices_size(), 3);
        bool own = false;
        for (const auto& d : data.devices()) {
            QVERIFY(QString::fromStdString(d.id()) != removed);
            own = own || d.id() == data.deviceid();
        }
        QVERIFY(own);
        // The account screen offers "remove" on every row but this installation's.
        AuthFlowModel account;
        int removable = 0;
        for (const QVariant& row : account.devices())
            removable += row.toMap().value("removable").toBool() ? 1 : 0;
        QCOMPARE(removable, 2);
        f.verifyLogsClean();
    }

    void leavingTheDevicePageDoesNotSignIn()
    {
        Fixture f;
        router().push(routes::SignInPassword(kFull));
        auto page = pageModel();
        page->signInWithPassword(kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("DeviceLimitReached"), 10000);
        router().pop();
        QTest::qWait(300);
        QCOMPARE(top(), QStringLiteral("SignInPassword"));
        QVERIFY(!settings().state().userLoggedIn);
        f.verifyLogsClean();
    }

    void signUpWithTheMailedCode()
    {
        Fixture f;
        const QString address = QStringLiteral("New.User@halvix.test");
        const QString chosen = QStringLiteral("Fresh#Pass2026");
        f.secrets << chosen;
        router().push(routes::AddEmail());
        auto addPage = pageModel();
        addPage->addEmailContinue(address);
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
        QCOMPARE(settings().state().email, address);
        const auto* confirmArgs = router().entries().back().route->argsAs<ConfirmEmailArgs>();
        QVERIFY(confirmArgs && confirmArgs->password);
        f.secrets << *confirmArgs->password;  // the temporary password
        QCOMPARE(confirmArgs->password->size(), 8);
        QVERIFY(!confirmArgs->toString().contains(*confirmArgs->password));

        // A wrong code is refused with the core's message; the page stays.
        auto confirmPage = pageModel();
        const QString code = f.lastCode(address);
        QCOMPARE(code.size(), 6);
        const QString wrong = code == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
        confirmPage->confirmCode(wrong);
        QTRY_VERIFY_WITH_TIMEOUT(!BusyOverlayService::instance().isVisible(), 10000);
        QCOMPARE(top(), QStringLiteral("ConfirmEmail"));

        confirmPage->confirmCode(code);
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("CreatePassword"), 10000);
        auto createPage = pageModel();
        createPage->createPassword(chosen);
        QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
        QVERIFY(settings().state().userLoggedIn);
        QCOMPARE(settings().state().email, address);
        // The chosen password is the account's now.
        const auto again = coreLogin(address.toLower(), chosen);
        QVERIFY(again && again->success());
        f.verifyLogsClean(false);  // the wrong code is logged by the bridge
    }

    // A webmail address known for losing our mail gets a notice first; "change_email" keeps
    // the page, "continue_anyway" goes on a moment after the notice closed.
    void deliverabilityNotice()
    {
        Fixture f;
        const QString address = QStringLiteral("someone@outlook.com");
        router().push(routes::AddEmail());
        auto addPage = pageModel();
        addPage->addEmailContinue(address);
        QVERIFY(topIsDialog());
        router().runAction(router().entries().back().id, 0);  // "change_email"
        QVERIFY(!topIsDialog());
        QCOMPARE(top(), QStringLiteral("AddEmail"));
        addPage->addEmailContinue(address);
        router().runAction(router().entries().back().id, 1);  // "continue_anyway"
        QVERIFY(!topIsDialog());
        QTest::qWait(150);
        QVERIFY(!BusyOverlayService::instance().isVisible());  // not yet started
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
        if (const auto& p = router().entries().back().route->argsAs<ConfirmEmailArgs>()->password)
            f.secrets << *p;
        f.lastCode(address);
        f.verifyLogsClean();
    }

    void signUpOfAnExistingAddressOffersSignIn()
    {
        Fixture f;
        router().push(routes::AddEmail());
        auto addPage = pageModel();
        addPage->addEmailContinue(kDemo);
        QTRY_VERIFY_WITH_TIMEOUT(topIsDialog(), 10000);
        const int dialog = router().entries().back().id;
        router().runAction(dialog, 0);  // "sign_in"
        QCOMPARE(top(), QStringLiteral("SignInEmail"));
        f.verifyLogsClean(false);
    }

    // Back on the code page removes the account only when this sign-up made it.
    // Escape and the app bar's back button take the same way as the page's own handling.
    void backOnTheCodePage_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("way");
        QTest::newRow("sign-up, model") << true << "model";
        QTest::newRow("sign-up, Escape") << true << "escape";
        QTest::newRow("sign-up, back button") << true << "button";
        QTest::newRow("password reset, model") << false << "model";
        QTest::newRow("password reset, Escape") << false << "escape";
    }
    void backOnTheCodePage()
    {
        QFETCH(bool, signUp);
        QFETCH(QString, way);
        Fixture f;
        ShownStack stack;
        if (way != QLatin1String("model"))
            QVERIFY(stack.open());
        const QString address = signUp ? QStringLiteral("quitter@halvix.test") : kDemo;
        std::unique_ptr<AuthFlowModel> addPage;
        AuthFlowModel resetPage;
        if (signUp) {
            router().push(routes::AddEmail());
            addPage = pageModel();
            addPage->addEmailContinue(address);
        } else {
            router().push(routes::ResetPasswordEmail(kDemo));
            resetPage.resetPasswordNext(address);
        }
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
        if (const auto& p = router().entries().back().route->argsAs<ConfirmEmailArgs>()->password)
            f.secrets << *p;
        f.lastCode(address);
        const int depth = router().depth();
        auto confirmPage = pageModel();
        if (way == QLatin1String("model")) {
            confirmPage->confirmEmailBack();
        } else {
            QTRY_VERIFY(stack.find(QStringLiteral("confirmEmail.screen")));
            QTRY_VERIFY(!stack.find(QStringLiteral("routeStackView"))->property("busy").toBool());
            if (way == QLatin1String("escape")) {
                stack.key(Qt::Key_Escape);
            } else {
                QQuickItem* back = stack.find(QStringLiteral("confirmEmail.back"));
                QVERIFY(back);
                const QPointF centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
                QTest::mouseClick(&stack.view, Qt::LeftButton, {}, centre.toPoint());
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(router().depth(), depth - 1, 10000);
        const auto login = coreLogin(address, kPassword);
        if (signUp) {
            QVERIFY(!login);
            QCOMPARE(login.error().localizedErrorMessage, i18n(QStringLiteral("user_not_found")));
            QCOMPARE(settings().state().email, QString());
        } else {
            QVERIFY(login && login->success());
        }
        f.verifyLogsClean(!signUp);  // the refused sign-in is logged
    }

    void resetThePassword()
    {
        Fixture f;
        const QString fresh = QStringLiteral("Reset#Pass2026");
        f.secrets << fresh;
        router().push(routes::SignInPassword(kDemo));
        pageModel()->forgotPassword();
        QCOMPARE(top(), QStringLiteral("ResetPasswordEmail"));
        QCOMPARE(*router().entries().back().route->argsAs<ResetPasswordEmailArgs>()->email, kDemo);
        AuthFlowModel emailPage;
        emailPage.resetPasswordNext(kDemo);
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
        auto confirmPage = pageModel();
        confirmPage->confirmCode(f.lastCode(kDemo));
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ResetPassword"), 10000);
        auto resetPage = pageModel();
        resetPage->resetPassword(fresh, fresh + "x");  // different: nothing happens
        QTest::qWait(100);
        QVERIFY(!topIsDialog());
        resetPage->resetPassword(fresh, fresh);
        QTRY_VERIFY_WITH_TIMEOUT(topIsDialog(), 10000);
        router().runAction(router().entries().back().id, 1);  // "sign_in"
        QCOMPARE(stackNames(), (QStringList{"Home", "SignInEmail"}));
        QVERIFY(!settings().state().userLoggedIn);
        QVERIFY(!coreLogin(kDemo, kPassword));
        const auto login = coreLogin(kDemo, fresh);
        QVERIFY(login && login->success());
        f.verifyLogsClean(false);  // the refused sign-in with the old password is logged
    }

    void changeTheAddress()
    {
        Fixture f;
        const QString fresh = QStringLiteral("renamed@halvix.test");
        signIn(kDemo, kPassword);
        router().push(routes::Account());
        AuthFlowModel account;
        account.changeEmail();
        QCOMPARE(top(), QStringLiteral("SignInPassword"));
        QVERIFY(router().entries().back().route->argsAs<SignInPasswordArgs>()->fromChangeEmail);
        pageModel()->signInWithPassword(kPassword);
        QCOMPARE(top(), QStringLiteral("AddEmail"));  // no core call on the way
        auto addPage = pageModel();
        addPage->addEmailContinue(fresh);
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
        QCOMPARE(settings().state().email, kDemo);  // kept until the change is complete
        auto confirmPage = pageModel();
        confirmPage->confirmCode(f.lastCode(fresh));
        QTRY_VERIFY_WITH_TIMEOUT(topIsDialog(), 10000);
        QCOMPARE(settings().state().email, fresh);
        router().runAction(router().entries().back().id, 0);  // "ok"
        QCOMPARE(top(), QStringLiteral("Account"));
        QVERIFY(coreLogin(fresh, kPassword).has_value());
        f.verifyLogsClean();
    }

    // Even when the core's answer still lists this installation among the devices, the
    // sign-out must not be undone by the automatic sign-in of a known device.
    void signOutDoesNotSignBackIn()
    {
        Fixture f;
        signIn(kDemo, kPassword);
        router().push(routes::Account());
        UserResponse answer = record();
        answer.set_success(true);
        QTemporaryFile scenario;
        QVERIFY(scenario.open());
        const QByteArray encoded = QByteArray::fromStdString(answer.SerializeAsString()).toBase64();
        const QJsonObject script{
            {"functions", QJsonObject{{"logout", QJsonObject{{"answer", QString::fromLatin1(encoded)}}}}}};
        scenario.write(QJsonDocument(script).toJson());
        scenario.flush();
        qputenv("HALVIX_SIM_SCENARIO", scenario.fileName().toUtf8());
        auto& auth = *StateContainer::instance().read<AuthNotifier>();
        QSignalSpy finished(&auth, &AuthNotifier::signOutFinished);
        auth.signOut();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(router().depth(), 1);
        QVERIFY(!settings().state().userLoggedIn);
        f.verifyLogsClean();
    }

    void failedSignOutIsShown()
    {
        Fixture f;
        signIn(kDemo, kPassword);
        QTemporaryFile scenario;
        QVERIFY(scenario.open());
        const QJsonObject refusal{{"error", "we_are_experiencing_technical_difficulties"}};
        const QJsonObject script{
            {"functions", QJsonObject{{"logout", QJsonObject{{"answer", QString::fromUtf8(QJsonDocument(refusal).toJson(QJsonDocument::Compact))}}}}}};
        scenario.write(QJsonDocument(script).toJson());
        scenario.flush();
        qputenv("HALVIX_SIM_SCENARIO", scenario.fileName().toUtf8());
        auto& auth = *StateContainer::instance().read<AuthNotifier>();
        QSignalSpy finished(&auth, &AuthNotifier::signOutFinished);
        QSignalSpy shown(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        auth.signOut();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), i18n(QStringLiteral("we_are_experiencing_technical_difficulties")));
        QVERIFY(settings().state().userLoggedIn);
        f.verifyLogsClean(false);
    }

    void deleteTheAccount()
    {
        Fixture f;
        signIn(kDemo, kPassword);
        router().push(routes::Account());
        router().push(routes::DeleteAccount());
        AuthFlowModel page;
        page.deleteAccount(kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
        QVERIFY(!settings().state().userLoggedIn);
        QCOMPARE(settings().state().email, QString());
        verifyNoStoredToken();
        const auto login = coreLogin(kDemo, kPassword);
        QVERIFY(!login);
        QCOMPARE(login.error().localizedErrorMessage, i18n(QStringLiteral("user_not_found")));
        f.verifyLogsClean(false);  // the refused sign-in is logged
    }

    // The provider's token is a credential nothing reads back: it is not in the settings after
    // the sign-in, nor after the sign-out.
    void providerSignInKeepsNoToken()
    {
        Fixture f;
        const QString token = providerToken(kDemo);
        QVERIFY(!token.isEmpty());
        f.secrets << token.section('.', 2);
        OAuthResultHandler handler;
        QSignalSpy signedIn(&handler, &OAuthResultHandler::signedIn);
        router().push(routes::SignInEmail());
        handler.onOAuthResult({{"token", token}});
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.size(), 1, 10000);
        QCOMPARE(router().depth(), 1);
        QVERIFY(settings().state().userLoggedIn);
        QCOMPARE(settings().state().email, kDemo);
        verifyNoStoredToken();
        auto& auth = *StateContainer::instance().read<AuthNotifier>();
        QSignalSpy finished(&auth, &AuthNotifier::signOutFinished);
        auth.signOut();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        verifyNoStoredToken();
        // Nor in any file the program or the core keeps (the store, the logs, the core's state).
        QDirIterator files(f.env.appDirectory(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(token.section('.', 2).toLatin1()), qPrintable(file.fileName()));
        }
        f.verifyLogsClean();
    }

    // An account at its device limit: the provider's way meets the device page as the
    // e-mail way does, and the program shows signed in only once the core has signed in.
    void providerSignInAtTheDeviceLimit()
    {
        Fixture f;
        const QString token = providerToken(kFull);
        QVERIFY(!token.isEmpty());
        f.secrets << token.section('.', 2);
        OAuthResultHandler handler;
        router().push(routes::SignInEmail());
        handler.onOAuthResult({{"token", token}});
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("DeviceLimitReached"), 10000);
        QVERIFY(!settings().state().userLoggedIn);
        QVERIFY(record().legacyuserdata().email().empty());  // the refused record is not kept
        QCOMPARE(coreSession(), QString());
        const auto* args = router().entries().back().route->argsAs<DeviceLimitReachedArgs>();
        QVERIFY(args);
        QCOMPARE(args->devices.size(), 3);

        AuthFlowModel limitPage;
        limitPage.removeDeviceAndLogin(QString::fromStdString(args->devices.first().id()));
        QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
        QVERIFY(settings().state().userLoggedIn);
        QCOMPARE(coreSession(), kFull);
        QCOMPARE(QString::fromStdString(record().legacyuserdata().email()), kFull);
        verifyNoStoredToken();
        f.verifyLogsClean();
    }

    // Right after a sign-up or an address change the account screen lists this device and a
    // deletion with the right password finds the account.
    void deleteRightAfter_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::newRow("sign-up") << true;
        QTest::newRow("address change") << false;
    }
    void deleteRightAfter()
    {
        QFETCH(bool, signUp);
        Fixture f;
        QString address = QStringLiteral("Fresh.Start@halvix.test");
        QString password = QStringLiteral("Fresh#Pass2026");
        f.secrets << password;
        if (signUp) {
            startSignUp(f, address);
            finishSignUp(f, address, password);
        } else {
            address = QStringLiteral("moved@halvix.test");
            password = kPassword;
            signIn(kDemo, kPassword);
            router().push(routes::Account());
            AuthFlowModel account;
            account.changeEmail();
            pageModel()->signInWithPassword(kPassword);
            auto addPage = pageModel();
            addPage->addEmailContinue(address);
            QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
            auto confirmPage = pageModel();
            confirmPage->confirmCode(f.lastCode(address));
            QTRY_VERIFY_WITH_TIMEOUT(topIsDialog(), 10000);
            router().runAction(router().entries().back().id, 0);  // "ok"
            QCOMPARE(top(), QStringLiteral("Account"));
        }
        QCOMPARE(QString::fromStdString(record().legacyuserdata().email()).toLower(), address.toLower());
        AuthFlowModel account;
        QCOMPARE(account.devices().size(), 1);
        QVERIFY(!account.devices().first().toMap().value("removable").toBool());

        router().push(routes::DeleteAccount());
        AuthFlowModel page;
        QSignalSpy errors(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        page.deleteAccount(password);
        QTRY_COMPARE_WITH_TIMEOUT(router().depth(), 1, 10000);
        QCOMPARE(errors.size(), 0);
        QVERIFY(!settings().state().userLoggedIn);
        QVERIFY(!coreLogin(address, password));
        f.verifyLogsClean(false);  // the refused sign-in is logged
    }

    // A sign-up left on the code page (the program quit) is taken up again by a new sign-up
    // of the address, and finishing it through "forgot password" leaves the program and the
    // core agreeing on who is signed in.
    void abandonedSignUp_data()
    {
        QTest::addColumn<bool>("throughReset");
        QTest::newRow("signed up again") << false;
        QTest::newRow("finished by a reset") << true;
    }
    void abandonedSignUp()
    {
        QFETCH(bool, throughReset);
        Fixture f;
        const QString address = QStringLiteral("left@halvix.test");
        const QString chosen = QStringLiteral("Second#Try2026");
        f.secrets << chosen;
        startSignUp(f, address);
        f.lastCode(address);
        AccountNavigation::popToRoot();  // the program quit on the code page

        if (!throughReset) {
            startSignUp(f, address);
            QCOMPARE(f.mailbox().count(address), 2);  // a new code was sent
            finishSignUp(f, address, chosen);
            QVERIFY(settings().state().userLoggedIn);
        } else {
            router().push(routes::ResetPasswordEmail(address));
            AuthFlowModel emailPage;
            emailPage.resetPasswordNext(address);
            QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
            auto confirmPage = pageModel();
            confirmPage->confirmCode(f.lastCode(address));
            QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ResetPassword"), 10000);
            auto resetPage = pageModel();
            resetPage->resetPassword(chosen, chosen);
            QTRY_VERIFY_WITH_TIMEOUT(topIsDialog(), 10000);
            router().runAction(router().entries().back().id, 0);  // "continue"
        }
        QCOMPARE(settings().state().userLoggedIn, !coreSession().isEmpty());
        QCOMPARE(coreSession(), QString(settings().state().userLoggedIn ? address : QString()));
        const auto login = coreLogin(address, chosen);
        QVERIFY(login && login->success());
        f.verifyLogsClean();
    }

    // A code past its time, or the right code after five wrong ones, each says what to do
    // (ask for a new code) and the code is cleared from the field.
    void spentCodes_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("key");
        QTest::newRow("expired") << true << "code_expired";
        QTest::newRow("too many tries") << false << "code_too_many_attempts";
    }
    void spentCodes()
    {
        QFETCH(bool, expired);
        QFETCH(QString, key);
        Fixture f;
        router().push(routes::ResetPasswordEmail(kDemo));
        AuthFlowModel emailPage;
        emailPage.resetPasswordNext(kDemo);
        QTRY_COMPARE_WITH_TIMEOUT(top(), QStringLiteral("ConfirmEmail"), 10000);
        const QString code = f.lastCode(kDemo);
        auto confirmPage = pageModel();
        QSignalSpy shown(&SnackBarService::instance(), &SnackBarService::showSnackBar);
        QSignalSpy refused(confirmPage.get(), &AuthFlowModel::codeRefused);
        if (expired) {
            const QString path = f.env.appDirectory() + "/simcore/accounts.json";
            auto state = nlohmann::json::parse(readTextFile(path).toStdString());
            for (auto& c : state["codes"])
                c["expires"] = 1;
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::fromStdString(state.dump()));
        } else {
            const QString wrong = code == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
            for (int i = 0; i < 5; ++i) {
                confirmPage->confirmCode(wrong);
                QTRY_COMPARE_WITH_TIMEOUT(shown.size(), i + 1, 10000);
                QCOMPARE(shown.last().first().toString(), i18n(QStringLiteral("invalid_code")));
            }
        }
        shown.clear();
        refused.clear();
        confirmPage->confirmCode(code);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        QCOMPARE(shown.first().first().toString(), i18n(key));
        QVERIFY(i18n(key) != i18n(QStringLiteral("recovery_not_found")));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(top(), QStringLiteral("ConfirmEmail"));
        f.verifyLogsClean(false);  // the refusals are logged by the bridge
    }

    // The accounts outlive a restart of the core: they are kept in its data directory, with
    // hashes in place of passwords.
    void accountsAreKeptHashed()
    {
        Fixture f;
        signIn(kDemo, kPassword);
        const QString state = readTextFile(f.env.appDirectory() + "/simcore/accounts.json");
        QVERIFY(state.contains(kDemo));
        QVERIFY(!state.contains(kPassword));
        QVERIFY(state.contains(QStringLiteral("passwordHash")));
    }
};

QTEST_MAIN(TestAccountFlows)
#include "tst_account_flows.moc"
