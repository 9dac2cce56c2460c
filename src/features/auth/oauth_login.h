#pragma once

#include "core/common/result.h"
#include "halvix/protos/user.pb.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class WebViewWindow;
class WebViewWindowService;

// What a sign-in through an outside identity provider needs from the rest of the program.
// The program's parts by default; tests put fakes in their place.
struct OAuthLoginServices {
    std::function<bool()> tunnelConnected;
    // The country code of the public address; none when it cannot be had.
    std::function<QFuture<std::optional<QString>>()> userCountry;
    // Shows the dialog that offers the tunnel; completes when it is closed, however.
    std::function<QFuture<void>()> promptVpn;
    // The provider's sign-in address from the core.
    std::function<QFuture<Result<QString>>(const QString& provider)> loginUrl;
    std::function<WebViewWindowService&()> webViews;

    static OAuthLoginServices fromProgram();
};

// One provider button ("google" or "apple"): the region check, the provider's page in a
// web-view window, and the token that the page hands back. The token is taken only from a
// redirect of that window that carries the state of this very press.
class OAuthLoginModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY methodChanged)
public:
    explicit OAuthLoginModel(QObject* parent = nullptr);
    OAuthLoginModel(OAuthLoginServices services, QObject* parent);
    ~OAuthLoginModel() override;

    QString method() const { return m_method; }
    void setMethod(const QString& method);

    // The press: region check, then the provider's page.
    Q_INVOKABLE void handleSignIn();
    // Always ends in yes; only a censored region with the tunnel off shows the dialog first.
    QFuture<bool> isRegionAllowed();
    void oAuthLogin();

    // The redirect that finishes a press: to a loopback address or back to the sign-in
    // page's own host, with the expected state and a token. The token, or none.
    static std::optional<QString> tokenFrom(const QUrl& navigated, const QUrl& signInPage, const QString& expectedState);

signals:
    void methodChanged();
    // {"token": <the provider's token>}
    void result(const QVariantMap& result);

private:
    void openSignInPage(const QString& address);
    void dropWindow();

    OAuthLoginServices m_services;
    QString m_method = QStringLiteral("google");
    QPointer<WebViewWindow> m_window;
    QUrl m_signInPage;
    QString m_state;
};

// What the sign-in and add-e-mail pages do with a provider's result. The token is kept only
// while the sign-in needs it (the exchange, and its repeat after a device was removed); it is
// never stored.
class OAuthResultHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using Exchange = std::function<QFuture<Result<UserResponse>>(const QString& token)>;
    // Records the signed-in account: its record and the address the provider vouched for.
    using SignIn = std::function<void(const UserResponse& user, const QString& email)>;
    // The account is at its device limit: lets the user remove one of these devices.
    // Completes with true when one was removed and the sign-in is to be tried again.
    using DeviceLimit = std::function<QFuture<bool>(const QList<UserResponse::Device>& devices)>;

    explicit OAuthResultHandler(QObject* parent = nullptr);
    OAuthResultHandler(Exchange exchange, SignIn signIn, DeviceLimit deviceLimit, QObject* parent);

    // SignInEmail's handler.
    Q_INVOKABLE void onOAuthResult(const QVariantMap& result);
    // AddEmail's handler; the method does not change what happens.
    Q_INVOKABLE void onOAuthResultFor(const QVariantMap& result, const QString& method);

    // The "email" of a token's payload; "" when there is none or the token cannot be read.
    static QString emailOf(const QString& token);

signals:
    // The user is signed in (for tests and pages that want to know).
    void signedIn();

private:
    void exchange(const QString& token);

    Exchange m_exchange;
    SignIn m_signIn;
    DeviceLimit m_deviceLimit;
};
