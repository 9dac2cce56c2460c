/*
 * Runs a provider sign-in in two halves: one object obtains a token through a web-view window, the
 * other exchanges it for an account record. A press passes the region check, asks for the
 * provider's address, opens it, and then examines each navigation until one carries the expected
 * state and a token. That token leaves through the result signal; the handler then records the
 * account, shows an error or starts the device-limit flow. Window, page address and state belong
 * to one press and are replaced by the next.
 */
#include "features/auth/oauth_login.h"

#include "core/common/bounded_json.h"
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "core/router/censored_dialog.h"
#include "core/services/logging/logger.h"
#include "core/utils/ip_utils.h"
#include "core/utils/url_utils.h"
#include "core/utils/web_view_window_service.h"
#include "features/auth/account_navigation.h"
#include "features/auth/auth_notifier.h"
#include "features/home/home_notifier.h"
#include "features/setting/app_setting_notifier.h"
#include "features/vpn/vpn_notifier.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

const QString kState = QStringLiteral("state");
const QString kToken = QStringLiteral("token");

// Draws 16 bytes from the system generator and writes them as 32 hex digits, which need no
// percent-encoding in a query.
QString randomState()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 16 / 4 = 4 words fill the buffer exactly. The
    // buffer starts uninitialized, so a size that is not a multiple of four would leave its tail
    // unset.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses only and resolves nothing, so any other host name
    // leaves it null and gives false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

OAuthLoginServices OAuthLoginServices::fromProgram()
{
    OAuthLoginServices s;
    // The notifier is looked up at each call, so building this struct does not touch the state
    // container.
    s.tunnelConnected = [] { return StateContainer::instance().read<VpnNotifier>()->status() == VPNStatus::connected; };
    s.userCountry = [] { return IPUtils::getUserCountry(); };
    s.promptVpn = [] {
        CensoredDialog* dialog = CensoredDialog::show(*sl().get<AppRouter>());
        QObject::connect(dialog, &CensoredDialog::snackBarRequested, dialog,
                         [](const QString& message) { SnackBarExtensions::showSnackBar(message); });
        // The close result is dropped, because callers wait only for the end of the dialog.
        return dialog->closed().then([](const QVariant&) {});
    };
    s.loginUrl = [](const QString& provider) { return StateContainer::instance().read<AuthNotifier>()->oAuthLogin(provider); };
    s.webViews = []() -> WebViewWindowService& { return webViewWindows(); };
    return s;
}

// ---- the button ----

OAuthLoginModel::OAuthLoginModel(QObject* parent) : OAuthLoginModel(OAuthLoginServices::fromProgram(), parent) {}

OAuthLoginModel::OAuthLoginModel(OAuthLoginServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

// Closes a page that is still open, with its signals cut first so that closing cannot call back
// into an object being destroyed.
OAuthLoginModel::~OAuthLoginModel() { dropWindow(); }

void OAuthLoginModel::setMethod(const QString& method)
{
    if (method != m_method) {
        m_method = method;
        emit methodChanged();
    }
}

void OAuthLoginModel::handleSignIn()
{
    // With this as context, the continuation is dropped if the model is destroyed while the check
    // is pending.
    isRegionAllowed().then(this, [this](bool allowed) {
        if (allowed)
            oAuthLogin();
    });
}

// The answer is fed by a promise because one path has to wait for a second asynchronous step, the
// dialog. A failed or cancelled lookup also leads to finish, so it does not hold up the sign-in.
QFuture<bool> OAuthLoginModel::isRegionAllowed()
{
    if (m_services.tunnelConnected())
        return QtFuture::makeReadyFuture(true);
    DialogExtensions::showLoadingDialog();
    // QPromise can only be moved, but finish is copied into several handlers; the shared pointer
    // lets them all complete the same promise.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> answer = promise->future();
    promise->start();
    const auto finish = [promise] {
        promise->addResult(true);
        promise->finish();
    };
    m_services.userCountry()
        .then(this, [this, finish](const std::optional<QString>& country) {
            DialogExtensions::hideLoadingDialog();
            // An unknown country skips the prompt and goes straight to finish.
            if (country && IPUtils::censoredRegion().contains(*country)) {
                // The dialog only offers the tunnel; the sign-in goes on however it closes.
                m_services.promptVpn().then(this, [finish] { finish(); }).onCanceled(this, [finish] { finish(); });
                return;
            }
            finish();
        })
        .onFailed(this, [finish](const std::exception& e) {
            appLogger().error(QStringLiteral("Region check failed: ") + QString::fromUtf8(e.what()));
            DialogExtensions::hideLoadingDialog();
            finish();
        })
        .onCanceled(this, [finish] {
            // Cancellation runs neither the value handler nor onFailed, so the loading dialog has
            // to be taken down here as well.
            DialogExtensions::hideLoadingDialog();
            finish();
        });
    return answer;
}

void OAuthLoginModel::oAuthLogin()
{
    DialogExtensions::showLoadingDialog();
    m_services.loginUrl(m_method).then(this, [this](const Result<QString>& address) {
        DialogExtensions::hideLoadingDialog();
        if (!address) {
            SnackBarExtensions::showSnackBar(address.error().localizedErrorMessage);
            return;
        }
        openSignInPage(*address);
    });
}

// A refused address returns before dropWindow, so an earlier page stays open; a failed open
// returns after it and leaves no window.
void OAuthLoginModel::openSignInPage(const QString& address)
{
    // Only web addresses from the core are opened.
    std::optional<QUrl> url = UrlUtils::webLink(address);
    if (!url) {
        appLogger().error(QStringLiteral("Failed to open webview"), QStringLiteral("not a web address"));
        return;
    }
    // The press's own state: the one in the address, or one of ours when it has none.
    QUrlQuery query(*url);
    QString state = query.queryItemValue(kState, QUrl::FullyDecoded);
    // A query of client=7 becomes client=7&state= plus 32 hex digits, while state=abc is kept. The
    // address must be complete before it is opened, since the redirect is later compared with this
    // value.
    if (state.isEmpty()) {
        state = randomState();
        query.addQueryItem(kState, state);
        url->setQuery(query);
    }
    // A new press replaces the sign-in of an earlier one.
    dropWindow();
    WebViewWindow* window = m_services.webViews().open(*url);
    if (!window) {
        appLogger().error(QStringLiteral("Failed to open webview"));
        return;
    }
    // These members are set before the handlers are connected, so the first reported navigation
    // already finds its own page and state.
    m_window = window;
    m_signInPage = *url;
    m_state = state;
    connect(window, &WebViewWindow::navigated, this, [this, window](const QUrl& to) {
        if (window != m_window)
            return;
        const std::optional<QString> token = tokenFrom(to, m_signInPage, m_state);
        if (!token)
            return;
        // The state is spent before the signal goes out: tokenFrom refuses an empty expected
        // state, so one press delivers at most one token.
        m_state.clear();
        dropWindow();
        emit result(QVariantMap{{kToken, *token}});
    });
    connect(window, &WebViewWindow::closed, this, [this, window] {
        // Handles a page closed before it delivered a token. A close made by dropWindow does not
        // get here, as that disconnects first.
        if (window == m_window) {
            m_window = nullptr;
            m_state.clear();
        }
    });
}

// The order is clear, disconnect, close, so a closed signal sent during the close reaches no
// handler of this object. A window already destroyed reads as null through the QPointer, and the
// call does nothing.
void OAuthLoginModel::dropWindow()
{
    if (WebViewWindow* window = m_window) {
        m_window = nullptr;
        window->disconnect(this);
        window->close();
    }
}

// With expected state abc, a redirect to localhost with the query state=abc&token=xyz gives xyz;
// state=abd, a missing token or another scheme than http and https gives none.
std::optional<QString> OAuthLoginModel::tokenFrom(const QUrl& navigated, const QUrl& signInPage,
                                                  const QString& expectedState)
{
    // An absent state in the redirect reads as an empty string and would equal an empty expected
    // one, so that case is refused first.
    if (expectedState.isEmpty() || !navigated.isValid())
        return std::nullopt;
    const bool web = navigated.scheme() == QLatin1String("http") || navigated.scheme() == QLatin1String("https");
    if (!web || !(isLoopback(navigated) || navigated.host() == signInPage.host()))
        return std::nullopt;
    const QUrlQuery query(navigated);
    if (query.queryItemValue(kState, QUrl::FullyDecoded) != expectedState)
        return std::nullopt;
    const QString token = query.queryItemValue(kToken, QUrl::FullyDecoded);
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

// ---- the pages' result handlers ----

OAuthResultHandler::OAuthResultHandler(QObject* parent)
    : OAuthResultHandler(
          [](const QString& token) { return StateContainer::instance().read<AuthNotifier>()->oAuthLoginCallback(token); },
          [](const UserResponse& user, const QString& email) {
              // updateUserData also sets the record's own e-mail, so the provider's address has to
              // be set after it to prevail.
              StateContainer::instance().read<HomeNotifier>()->updateUserData(user);
              AppSettingNotifier* settings = StateContainer::instance().read<AppSettingNotifier>();
              // The address the provider vouched for wins over the one of the record.
              settings->setEmail(email);
              settings->setUserLoggedIn(true);
              AccountNavigation::popToRoot();
          },
          [](const QList<UserResponse::Device>& devices) {
              // The device page closes with true after a removal, with nothing when left.
              return AccountNavigation::push(routes::DeviceLimitReached(devices)).then([](const QVariant& result) {
                  // The type decides, not the value: an empty QVariant is no Bool and gives false.
                  return result.typeId() == QMetaType::Bool;
              });
          },
          parent)
{
}

OAuthResultHandler::OAuthResultHandler(Exchange exchange, SignIn signIn, DeviceLimit deviceLimit, QObject* parent)
    : QObject(parent), m_exchange(std::move(exchange)), m_signIn(std::move(signIn)),
      m_deviceLimit(std::move(deviceLimit))
{
}

QString OAuthResultHandler::emailOf(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // A token a.b.c has three parts and b is decoded; a.b has two and gives an empty string.
    if (parts.size() != 3)
        return {};
    // Aborting on errors makes malformed text fail here; by default Qt skips invalid characters
    // and decodes the rest.
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || BoundedJson::rejection(*decoded))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject())
        return {};
    // A missing field or a value that is not a string also becomes an empty string.
    return doc.object().value(QStringLiteral("email")).toString();
}

void OAuthResultHandler::onOAuthResult(const QVariantMap& result)
{
    const QString token = result.value(kToken).toString();
    if (token.isEmpty()) {
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("token_not_received")));
        return;
    }
    exchange(token);
}

// Can run repeatedly with the same token: a refusal followed by a true answer from the device flow
// starts it again. The rounds end on success, on an error or when that flow answers false.
void OAuthResultHandler::exchange(const QString& token)
{
    DialogExtensions::showLoadingDialog();
    m_exchange(token).then(this, [this, token](const Result<UserResponse>& user) {
        DialogExtensions::hideLoadingDialog();
        if (!user) {
            SnackBarExtensions::showSnackBar(user.error().localizedErrorMessage);
            return;
        }
        if (!user->success()) {
            // The core did not sign this device in: the account has all its devices. Nothing
            // is recorded; after a removal the same token is tried once more.
            appLogger().warning(QStringLiteral("Provider sign-in refused at the device limit, starting device flow"));
            m_deviceLimit(QList<UserResponse::Device>(user->devices().begin(), user->devices().end()))
                .then(this, [this, token](bool again) {
                    if (again)
                        exchange(token);
                });
            return;
        }
        // The account is recorded before signedIn is emitted, so listeners find it in place.
        m_signIn(*user, emailOf(token));
        emit signedIn();
    });
}

void OAuthResultHandler::onOAuthResultFor(const QVariantMap& result, const QString&) { onOAuthResult(result); }
