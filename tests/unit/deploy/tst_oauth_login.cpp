// The outside identity-provider buttons: the region check before the provider's page, the
// token taken from that page's redirect for the press's own state, and what a result does.
#include "core/common/service_locator.h"
#include "core/deeplink/deep_link_callback_manager.h"
#include "core/deeplink/deep_link_handler.h"
#include "core/router/app_router.h"
#include "core/utils/web_view_window_service.h"
#include "features/auth/oauth_login.h"
#include "support/test_support.h"
#include "unit/router/log_recorder.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// The page as the model sees it. Tests play the provider by emitting navigated() on it themselves,
// and closedByFlow tells them whether the model asked for the close.
class FakeWindow : public WebViewWindow {
public:
    void close() override
    {
        // Set before the signal, so a slot that runs on closed() already sees the flag.
        closedByFlow = true;
        emit closed();
    }
    bool closedByFlow = false;
};

// Hands out windows it keeps owning, so a pointer from open() or last() is good only while this
// object lives. Each opening is noted twice: the address in opened, and "page" in the shared event
// log, where its place among the other steps can be compared.
class FakeWebViews : public WebViewWindowService {
public:
    WebViewWindow* open(const QUrl& url) override
    {
        opened << url;
        events << "page";
        // The vector holds pointers, so growing it moves those and not the windows; a window given
        // to the model earlier stays where it is.
        windows.push_back(std::make_unique<FakeWindow>());
        return windows.back().get();
    }
    FakeWindow* last() { return windows.empty() ? nullptr : windows.back().get(); }
    QList<QUrl> opened;
    // A reference to the test's own list, not a copy. The list has to outlive this object, and
    // clearing it there clears it here.
    QStringList& events;
    std::vector<std::unique_ptr<FakeWindow>> windows;
    explicit FakeWebViews(QStringList& log) : events(log) {}
};

// A token the way providers shape them: header, base64url JSON payload, signature.
QString tokenWith(const QByteArray& payload)
{
    // JWT parts carry no base64 padding, hence OmitTrailingEquals: the 11 bytes of {"sub":"1"}
    // encode to 15 characters and one "=", which is dropped. The signature is only a filler, so
    // this token suits code that reads the payload without verifying it.
    return "eyJhbGciOiJIUzI1NiJ9." + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding
                                                                          | QByteArray::OmitTrailingEquals))
           + ".c2ln";
}

// Delivers queued events without waiting for time to pass. One pass can queue work for the next,
// as when one finished future starts another, so several passes are made; a longer chain of steps
// would need more of them.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestOAuthLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared before m_views, which refers to it, so that it is destroyed after it.
    QStringList m_events;
    std::unique_ptr<FakeWebViews> m_views;
    // What the next press finds.
    bool m_connected = false;
    // A function rather than a value, so that a test can choose between an answer, an empty answer
    // and a failed future.
    std::function<QFuture<std::optional<QString>>()> m_country;
    QString m_signInUrl = QStringLiteral("http://127.0.0.1:4567/idp/google/authorize?state=s1");

    // The lambdas capture this and read the members when they are called, not when the services
    // are built. A test may therefore change m_connected, m_country or m_signInUrl up to the
    // moment of the press. The services must not be used after the test object or m_views is gone.
    OAuthLoginServices services()
    {
        OAuthLoginServices s;
        s.tunnelConnected = [this] { return m_connected; };
        s.userCountry = [this] {
            // Noted before the answer is known, so a lookup that fails still appears in the list.
            m_events << "lookup";
            return m_country();
        };
        // The dialog counts as dismissed at once, so the flow goes on to the address without any
        // user action.
        s.promptVpn = [this] {
            m_events << "dialog";
            return QtFuture::makeReadyFuture();
        };
        s.loginUrl = [this](const QString& provider) {
            m_events << "url:" + provider;
            return QtFuture::makeReadyFuture(Result<QString>(m_signInUrl));
        };
        s.webViews = [this]() -> WebViewWindowService& { return *m_views; };
        return s;
    }

private slots:
    // Qt Test runs this before every data row as well as every test, so a row that changes the
    // country or the address leaves nothing behind for the next.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_events.clear();
        m_views = std::make_unique<FakeWebViews>(m_events);
        m_connected = false;
        // An empty optional means the country is unknown, so a press with these defaults shows no
        // dialog and goes straight on to the page.
        m_country = [] { return QtFuture::makeReadyFuture(std::optional<QString>()); };
        m_signInUrl = QStringLiteral("http://127.0.0.1:4567/idp/google/authorize?state=s1");
    }

    void cleanup()
    {
        m_views.reset();
        m_env.reset();
    }

    // Each row gives the complete list of steps in order. The first row answers "RU" on purpose:
    // if the lookup were made despite the tunnel, "lookup" and "dialog" would show up in the list.
    void regionCheckNeverStopsTheSignIn_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("lookup"); // "RU", "DE", "none", "throws"
        QTest::addColumn<QStringList>("events");
        QTest::newRow("tunnel connected: no lookup") << true << "RU" << QStringList{"url:google", "page"};
        QTest::newRow("RU: dialog, then the page") << false << "RU" << QStringList{"lookup", "dialog", "url:google", "page"};
        QTest::newRow("elsewhere") << false << "DE" << QStringList{"lookup", "url:google", "page"};
        QTest::newRow("no answer: no dialog") << false << "none" << QStringList{"lookup", "url:google", "page"};
        QTest::newRow("lookup fails: no dialog") << false << "throws" << QStringList{"lookup", "url:google", "page"};
    }

    void regionCheckNeverStopsTheSignIn()
    {
        QFETCH(bool, connected);
        QFETCH(QString, lookup);
        QFETCH(QStringList, events);
        m_connected = connected;
        // The failure travels inside the returned future instead of being thrown by the call, so
        // it is the model's handling of a failed future that is tested.
        m_country = [lookup]() -> QFuture<std::optional<QString>> {
            if (lookup == "throws")
                return QtFuture::makeExceptionalFuture<std::optional<QString>>(
                    std::make_exception_ptr(std::runtime_error("offline")));
            return QtFuture::makeReadyFuture(lookup == "none" ? std::optional<QString>() : std::optional<QString>(lookup));
        };
        OAuthLoginModel button(services(), nullptr);
        button.handleSignIn();
        settle();
        QCOMPARE(m_events, events);
        QCOMPARE(m_views->opened.size(), 1);
    }

    // The address comes from the loginUrl service, and one with a file scheme must be dropped
    // before open() is called.
    void refusesAddressesThatAreNotWeb()
    {
        m_signInUrl = QStringLiteral("file:///etc/passwd");
        OAuthLoginModel button(services(), nullptr);
        button.oAuthLogin();
        settle();
        QVERIFY(m_views->opened.isEmpty());
    }

    void tokenComesOnlyFromThisPressesRedirect_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("token");
        QTest::newRow("loopback, own state") << "http://127.0.0.1:4567/auth/callback?state=s1&token=T1" << "T1";
        QTest::newRow("other state") << "http://127.0.0.1:4567/auth/callback?state=s0&token=T1" << "";
        QTest::newRow("no state") << "http://127.0.0.1:4567/auth/callback?token=T1" << "";
        QTest::newRow("no token") << "http://127.0.0.1:4567/auth/callback?state=s1" << "";
        QTest::newRow("foreign host") << "https://evil.example/cb?state=s1&token=T1" << "";
        QTest::newRow("custom scheme") << "halvix:///auth?state=s1&token=T1" << "";
    }

    void tokenComesOnlyFromThisPressesRedirect()
    {
        QFETCH(QString, redirect);
        QFETCH(QString, token);
        OAuthLoginModel button(services(), nullptr);
        QSignalSpy results(&button, &OAuthLoginModel::result);
        button.handleSignIn();
        settle();
        FakeWindow* window = m_views->last();
        QVERIFY(window);
        // The checks follow with no settle() between, so the model has to deal with a redirect
        // before this emit returns.
        emit window->navigated(QUrl(redirect));
        // A refused redirect also leaves the window open, since the user may still be on the way
        // through the provider's pages.
        if (token.isEmpty()) {
            QCOMPARE(results.count(), 0);
            QVERIFY(!window->closedByFlow);
            return;
        }
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toMap().value("token").toString(), token);
        QVERIFY(window->closedByFlow);
        // The state is spent: the same redirect again gives nothing.
        emit window->navigated(QUrl(redirect));
        QCOMPARE(results.count(), 1);
    }

    void addsAStateWhenTheAddressHasNone()
    {
        m_signInUrl = QStringLiteral("https://accounts.example/signin?client=halvix");
        OAuthLoginModel button(services(), nullptr);
        QSignalSpy results(&button, &OAuthLoginModel::result);
        button.oAuthLogin();
        settle();
        QCOMPARE(m_views->opened.size(), 1);
        // The state is made up by the model, so the test can learn it only from the address that
        // was opened.
        const QString state = QUrlQuery(m_views->opened.first()).queryItemValue("state");
        QVERIFY(state.size() >= 16);
        // Sends the same state back from the same host, as a provider would. A result shows that
        // the state put into the address is also the one the model compares with.
        emit m_views->last()->navigated(QUrl("https://accounts.example/done?state=" + state + "&token=T2"));
        QCOMPARE(results.count(), 1);
    }

    // The link copies the waiting press in everything it can: state s1 and a well-formed token.
    // Only the way it arrives differs, and that alone must be enough to ignore it.
    void unsolicitedAuthLinkChangesNothing()
    {
        auto logs = recordLogs();
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        sl().registerSingleton<DeepLinkCallbackManager>(std::make_shared<DeepLinkCallbackManager>());
        // Even while a press waits for its provider, a link from outside is not its result.
        OAuthLoginModel button(services(), nullptr);
        QSignalSpy results(&button, &OAuthLoginModel::result);
        button.handleSignIn();
        settle();
        DeepLinkHandler handler;
        handler.handleDeepLinkUri(QStringLiteral("halvix:///auth?token=%1&state=s1").arg(tokenWith(R"({"email":"x@y.z"})")));
        settle();

        QCOMPARE(results.count(), 0);
        QVERIFY(!m_views->last()->closedByFlow); // the press still waits for its own page
        QCOMPARE(sl().get<AppRouter>()->depth(), 1);
        QVERIFY(logs->contains("Ignoring an /auth link"));
        // The link holds the email only in base64url form, so it could appear in the log only if
        // the token had been decoded and its content written out.
        QVERIFY(!logs->contains("x@y.z"));
    }

    void resultWithoutEmailSignsInWithAnEmptyAddress_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("email");
        QTest::newRow("email") << tokenWith(R"({"email":"ann@example.com","sub":"1"})") << "ann@example.com";
        QTest::newRow("no email") << tokenWith(R"({"sub":"1"})") << "";
        QTest::newRow("not a JWT") << "opaque-token" << "";
    }

    // The address is read from the token's payload, and failing to find one is no error: the
    // exchange and the sign-in still happen, with an empty address.
    void resultWithoutEmailSignsInWithAnEmptyAddress()
    {
        QFETCH(QString, token);
        QFETCH(QString, email);
        QStringList exchanged;
        QStringList signedInAs;
        UserResponse accepted;
        accepted.set_success(true);
        OAuthResultHandler handler(
            [&exchanged, accepted](const QString& t) {
                exchanged << t;
                return QtFuture::makeReadyFuture(Result<UserResponse>(accepted));
            },
            [&signedInAs](const UserResponse&, const QString& address) { signedInAs << address; },
            [](const QList<UserResponse::Device>&) { return QtFuture::makeReadyFuture(false); }, nullptr);
        // A result map without a token ends here, before the exchange function is called.
        handler.onOAuthResult({});
        settle();
        QVERIFY(exchanged.isEmpty()); // no token, no core call
        handler.onOAuthResultFor({{"token", token}}, "apple");
        settle();
        QCOMPARE(exchanged, QStringList{token});
        QCOMPARE(signedInAs, QStringList{email});
    }

    // A core that does not sign the device in (the account has all its devices) never leaves
    // the user signed in: the device page comes first, and only a removal tries the same
    // token again.
    void deviceLimitGoesThroughTheDevicePage_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("device removed") << true;
        QTest::newRow("device page left") << false;
    }
    void deviceLimitGoesThroughTheDevicePage()
    {
        QFETCH(bool, removed);
        const QString token = tokenWith(R"({"email":"full@example.com"})");
        UserResponse refused;
        for (const char* name : {"Pixel 8", "MacBook Air", "Windows laptop"})
            refused.add_devices()->set_name(name);
        UserResponse accepted;
        accepted.set_success(true);
        QStringList exchanged;
        QList<int> offered;
        // A sign-in made with an unsuccessful answer adds 100 instead of 1, so the final
        // comparison with 0 or 1 also catches a sign-in that used the refusal.
        int signIns = 0;
        OAuthResultHandler handler(
            [&](const QString& t) {
                exchanged << t;
                // The token was appended just above, so size 1 means the first attempt, which is
                // refused; a second attempt is accepted.
                return QtFuture::makeReadyFuture(Result<UserResponse>(exchanged.size() == 1 ? refused : accepted));
            },
            [&signIns](const UserResponse& user, const QString&) { signIns += user.success() ? 1 : 100; },
            [&](const QList<UserResponse::Device>& devices) {
                // Stores the number of devices and the sign-ins so far as a pair, which shows the
                // order of the two. A second visit to the page would make the list longer than {3,
                // 0}.
                offered << int(devices.size()) << signIns;
                return QtFuture::makeReadyFuture(removed);
            },
            nullptr);
        handler.onOAuthResult({{"token", token}});
        settle();
        QCOMPARE(offered, (QList<int>{3, 0})); // three devices offered, nobody signed in yet
        QCOMPARE(exchanged, removed ? (QStringList{token, token}) : QStringList{token});
        QCOMPARE(signIns, removed ? 1 : 0);
    }
};

QTEST_MAIN(TestOAuthLogin)
#include "tst_oauth_login.moc"
