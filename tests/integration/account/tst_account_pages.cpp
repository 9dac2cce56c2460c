// The account pages load with the real kit on the simulated core without a QML warning and
// show their controls in the states the user meets first. With HALVIX_ACCOUNT_SHOTS set to a
// directory, each page is also saved there as a PNG for review.
#include "core/common/app_assets.h"
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/localization/localization.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/widgets/kit_setup.h"
#include "features/home/home_notifier.h"
#include "features/setting/app_setting_notifier.h"
#include "halvix/background.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_library.h"
#include "halvix/halvix_service.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

// Opens account and auth pages one at a time in a real window and checks what a user would find
// there. init() builds a new environment, registers storage, router and core bridge, and waits for
// the home state, so test bodies start with services running. pages() takes its page, initial
// properties, sign-in state and expected inactive button from pages_data(). sixthDigitContinues()
// instead follows a recovery code from the simulated mailbox through the keyboard to the next
// route. In both, the page object belongs to the test and is only shown inside the window.
class TestAccountPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private slots:
    // QtTest calls this once, ahead of the first init(), so the texts are in place before a page
    // is created.
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }

    // Runs before each data row too, not just once for pages().
    void init()
    {
        // QtTest drops these patterns when a test function ends, so the call belongs here and not
        // in initTestCase(). Only messages naming a URL under features/auth/ or features/account/
        // match; a warning from another folder does not fail the row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/features/(auth|account)/")));
        m_env = std::make_unique<TestEnvironment>();
        // The library is looked for beside this path, so the build directory's libhalvix.so is
        // found wherever the test binary itself lies.
        HalvixLibrary::setExecutablePathForTesting(QStringLiteral(HALVIX_BINARY_DIR) + "/halvix");
        sl().registerLazySingleton<LocalStorageService>([] { return std::make_shared<LocalStorageService>(); });
        // Blocks until storage is ready, before the services registered below are first fetched.
        sl().get<LocalStorageService>()->init().waitForFinished();
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        sl().registerLazySingleton<HalvixFFIService>([] { return std::make_shared<HalvixFFIService>(); });
        // Registration is lazy: get() creates the bridge, and init() then sets up the core.
        sl().get<HalvixFFIService>()->init();
        auto* home = StateContainer::instance().read<HomeNotifier>();
        // Polls with the event loop running, for up to 10 seconds, so the initial load is over
        // before a page is checked.
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 10000);
    }

    // Without this reset, the assignment in init() would construct the next environment while the
    // previous one still existed.
    void cleanup() { m_env.reset(); }

    // The page path is relative to features/. An empty disabledButton skips the button check in
    // pages().
    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("disabledButton");
        const QVariantList devices{QVariantMap{{"id", "a"}, {"name", "Pixel 8"}, {"created", 1}},
                                   QVariantMap{{"id", "b"}, {"name", "MacBook Air"}, {"created", 2}}};
        QTest::newRow("sign_in_email") << "auth/SignInEmail.qml" << QVariantMap{} << false << "signInEmail.submit";
        QTest::newRow("sign_in_password")
            << "auth/SignInPassword.qml" << QVariantMap{{"email", "demo@halvix.test"}, {"fromChangeEmail", false}}
            << false << "signInPassword.continue";
        // Same page as the row above, with fromChangeEmail turned on and a signed-in user.
        QTest::newRow("change_email_password")
            << "auth/SignInPassword.qml" << QVariantMap{{"email", "demo@halvix.test"}, {"fromChangeEmail", true}}
            << true << "signInPassword.continue";
        QTest::newRow("device_limit") << "auth/DeviceLimitReached.qml" << QVariantMap{{"devices", devices}} << false
                                      << "deviceLimit.remove";
        // The invalid QVariant keeps the password key in the map, so the page is given an empty
        // value instead of no value.
        QTest::newRow("add_email") << "auth/AddEmail.qml" << QVariantMap{{"authFlow", "signUp"}, {"password", QVariant()}}
                                   << false << "addEmail.continue";
        QTest::newRow("confirm_email")
            << "auth/ConfirmEmail.qml"
            << QVariantMap{{"email", "new@halvix.test"}, {"password", QVariant()}, {"authFlow", "resetPassword"}} << false
            << "confirmEmail.continue";
        QTest::newRow("create_password") << "auth/CreatePassword.qml"
                                         << QVariantMap{{"email", "new@halvix.test"}, {"code", "123456"}} << false
                                         << "createPassword.continue";
        QTest::newRow("reset_password_email") << "auth/ResetPasswordEmail.qml" << QVariantMap{{"email", QVariant()}}
                                              << false << "resetPasswordEmail.next";
        QTest::newRow("reset_password") << "auth/ResetPassword.qml"
                                        << QVariantMap{{"email", "demo@halvix.test"}, {"code", "123456"}} << false
                                        << "resetPassword.submit";
        QTest::newRow("account") << "account/AccountScreen.qml" << QVariantMap{} << true << "";
        QTest::newRow("delete_account") << "account/DeleteAccount.qml" << QVariantMap{} << true
                                        << "deleteAccount.confirm";
    }
    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QVariantMap, properties);
        QFETCH(bool, signedIn);
        QFETCH(QString, disabledButton);
        if (signedIn) {
            // The login answer only comes back to the test, so the test passes it on to the
            // settings and home notifiers itself. This happens before the page is created, so its
            // first bindings already see a signed-in user.
            const auto login = awaitOnUiThread(halvixService().login("demo@halvix.test", "Halvix-Demo-2026"));
            QVERIFY(login && login->success());
            auto* settings = StateContainer::instance().read<AppSettingNotifier>();
            settings->setUserLoggedIn(true);
            StateContainer::instance().read<HomeNotifier>()->updateUserData(*login);
        }
        // Locals are destroyed in reverse order: the page goes before its engine, and the engine
        // before the window, even when a check returns early.
        QQuickWindow window;
        window.resize(390, 800);
        window.setColor(Qt::white);
        QQmlEngine engine;
        installKit(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/") + page));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The caller owns the created object. A failed creation gives null, and the cast below
        // also gives null for a root that is not an item, so one check covers both.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        QVERIFY(item);
        // The page has no anchors to the window, so it needs the size spelled out.
        item->setSize(QSizeF(390, 800));
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keeps the event loop running a little longer, so warnings from delayed work also count
        // against the row.
        QTest::qWait(300);
        if (!disabledButton.isEmpty()) {
            QQuickItem* button = findItem(item, disabledButton);
            QVERIFY2(button, qPrintable(disabledButton));
            QVERIFY(!button->property("active").toBool());
        }
        if (page.startsWith("account/AccountScreen")) {
            QVERIFY(findItem(item, "account.logout")->isVisible());
            // Device row 0 must exist while its remove button must not be found at all; being
            // disabled would not be enough.
            QVERIFY(findItem(item, "account.device.0"));
            QVERIFY(!findItem(item, "account.removeDevice.0"));  // this installation's own row
        }
        // Unset reads as empty, so ordinary runs skip the extra wait. The row tag names the file,
        // as in sign_in_email.png.
        const QByteArray shots = qgetenv("HALVIX_ACCOUNT_SHOTS");
        if (!shots.isEmpty()) {
            QTest::qWait(1500);  // icons load asynchronously
            window.grabWindow().save(QString::fromUtf8(shots) + "/" + QTest::currentDataTag() + ".png");
        }
        item->setParentItem(nullptr);
    }

    // Six digits typed into the code field continue without Continue; five leave it disabled.
    void sixthDigitContinues()
    {
        const auto sent = awaitOnUiThread(halvixService().startRecoveryByEmail("demo@halvix.test"));
        QVERIFY(sent);
        // The mailbox holds one message per line with the newest last. Everything after the first
        // space is the code, so "x 123456" yields "123456".
        const QStringList mail = readTextFile(m_env->appDirectory() + "/simcore/mailbox.txt").split('\n', Qt::SkipEmptyParts);
        QVERIFY(!mail.isEmpty());
        const QString code = mail.last().section(' ', 1);
        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/auth/ConfirmEmail.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"email", "demo@halvix.test"}, {"password", QVariant()}, {"authFlow", "resetPassword"}}));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        QVERIFY(item);
        item->setSize(QSizeF(390, 800));
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* pin = findItem(item, "confirmEmail.code");
        QVERIFY(pin);
        // The inner input is focused because key events sent to the window go to its focus item.
        QQuickItem* input = findItem(pin, "pinInput");
        QVERIFY(input);
        input->forceActiveFocus();
        // For "123456" this types "12345"; back() below supplies the "6".
        for (QChar c : code.left(5))
            QTest::keyClick(&window, c.toLatin1());
        // Gives a premature submission time to show before the button and the route depth are
        // checked.
        QTest::qWait(100);
        QVERIFY(!findItem(item, "confirmEmail.continue")->property("active").toBool());
        QCOMPARE(sl().get<AppRouter>()->depth(), 1);
        QTest::keyClick(&window, code.back().toLatin1());
        // The code is checked asynchronously, so the route is polled for and not read once.
        QTRY_COMPARE_WITH_TIMEOUT(sl().get<AppRouter>()->topRouteName(), QStringLiteral("ResetPassword"), 10000);
        item->setParentItem(nullptr);
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
