/*
 * Forwards tunnel, settings, account and private-server operations to HalvixFFIService and turns
 * its signals into callbacks. The bridge is fixed at construction and may be null; the forwarded
 * operations then answer with one fixed failure. The watch methods connect their callbacks first
 * and only then ask the bridge to replay the messages held for that port, because a replay goes to
 * the listeners connected by then. The system-extension operations leave the bridge alone and
 * report that they are unsupported.
 */
#include "halvix/halvix_service.h"

#include "core/common/service_locator.h"
#include "halvix/native_ports.h"

#include <QTimer>

namespace {
// Turns a missing registration into null, which the forwarding and watch methods test for. The
// look-up happens once, in the default constructor, so a bridge registered later is not picked up
// by an existing service.
std::shared_ptr<HalvixFFIService> registeredBridge()
{
    return sl().isRegistered<HalvixFFIService>() ? sl().get<HalvixFFIService>() : nullptr;
}

const QString kNotInitialized = QStringLiteral("Halvix backend is not initialized");

// Both texts of the Failure are the same, as in the bridge's own not-ready failure, so a caller
// sees no difference between a missing bridge and one that was never set up.
Failure missingBridge() { return Failure{kNotInitialized, kNotInitialized}; }

// The future is already finished, so callers can wait on it or chain to it just as with a real
// operation. T has to be named at the call, since no argument lets it be deduced.
template <class T>
QFuture<Result<T>> missingBridgeFuture()
{
    return QtFuture::makeReadyFuture(Result<T>(std::unexpected(missingBridge())));
}

// Connects a pair of bridge signals to plain callbacks. The context object bounds their life: both
// connections end when it or the bridge is destroyed. The handle returned is that of the value
// connection.
template <class Signal, class Value>
QMetaObject::Connection watch(HalvixFFIService* bridge, QObject* context, Signal valueSignal,
                              std::function<void(const Value&)> onValue, void (HalvixFFIService::*errorSignal)(const QString&),
                              std::function<void(const QString&)> onError)
{
    // An empty onError is left unconnected, because calling an empty std::function throws. The
    // value callback has no such test, so callers must pass a real one.
    if (onError)
        QObject::connect(bridge, errorSignal, context, [onError](const QString& e) { onError(e); });
    return QObject::connect(bridge, valueSignal, context, [onValue](const Value& v) { onValue(v); });
}
} // namespace

HalvixService::HalvixService() : HalvixService(registeredBridge()) {}

// Reads the container at each call and keeps no copy. The service must already be there, since the
// result is dereferenced at once.
HalvixService& halvixService() { return *StateContainer::instance().read<HalvixService>(); }

HalvixService::HalvixService(std::shared_ptr<HalvixFFIService> bridge, QObject* parent)
    : QObject(parent), m_bridge(std::move(bridge))
{
}

// Gives a new watcher a starting status where one is known, then the live ones. The starting
// status is sent through a zero timer, so onStatus runs on a later turn of the event loop and not
// inside this call; if context is destroyed first, the timer does not fire.
QMetaObject::Connection HalvixService::watchVPNStatus(QObject* context,
                                                      std::function<void(const HalvixStatus&)> onStatus,
                                                      std::function<void(const QString&)> onError)
{
    if (!m_bridge || !m_bridge->isInitialized()) {
        // Until the ports are set up the stream gives one disconnected status.
        QTimer::singleShot(0, context, [onStatus] { onStatus(HalvixStatus{}); });
        // A bridge that is merely not initialised is still connected below, so real statuses
        // follow the disconnected one. Without a bridge there is nothing to connect, and the empty
        // connection returned tests as false.
        if (!m_bridge)
            return {};
    }
    // A watcher that comes after the first one starts from the latest status; the first one
    // gets every status held since set-up.
    if (const auto& latest = m_bridge->latestStatus())
        QTimer::singleShot(0, context, [onStatus, status = *latest] { onStatus(status); });
    // onStatus is moved away here, so the timers above must take their copies before this line.
    auto connection = watch<decltype(&HalvixFFIService::statusReceived), HalvixStatus>(
        m_bridge.get(), context, &HalvixFFIService::statusReceived, std::move(onStatus),
        &HalvixFFIService::statusError, std::move(onError));
    // Has to follow the connect: messages are held until the port's first listener, and this one
    // now counts as such.
    m_bridge->replayHeldMessages(PortKind::status);
    return connection;
}

QMetaObject::Connection HalvixService::watchPrivateServerStatus(
    QObject* context, std::function<void(const PrivateServerStatus&)> onStatus,
    std::function<void(const QString&)> onError)
{
    // Unlike watchVPNStatus, no starting status is made up: without a bridge neither callback ever
    // runs.
    if (!m_bridge)
        return {};
    auto connection = watch<decltype(&HalvixFFIService::privateServerStatusReceived), PrivateServerStatus>(
        m_bridge.get(), context, &HalvixFFIService::privateServerStatusReceived, std::move(onStatus),
        &HalvixFFIService::privateServerStatusError, std::move(onError));
    m_bridge->replayHeldMessages(PortKind::privateServer);
    return connection;
}

QMetaObject::Connection HalvixService::watchAppEvents(QObject* context, std::function<void(const AppEvent&)> onEvent,
                                                      std::function<void(const QString&)> onError)
{
    if (!m_bridge)
        return {};
    auto connection = watch<decltype(&HalvixFFIService::appEventReceived), AppEvent>(
        m_bridge.get(), context, &HalvixFFIService::appEventReceived, std::move(onEvent),
        &HalvixFFIService::appEventError, std::move(onError));
    // The port kind must match the signals connected above, since messages are held separately for
    // each port.
    m_bridge->replayHeldMessages(PortKind::appEvent);
    return connection;
}

// Each operation hands its call to the bridge unchanged.
#define HALVIX_FORWARD(Type, call)                                                                                     \
    if (!m_bridge)                                                                                                     \
        return missingBridgeFuture<Type>();                                                                            \
    return m_bridge->call;

// The variant for operations that return a Result directly: the failure goes back as it is, not
// wrapped in a future. Both macros contain the return statements and the final semicolon, so a use
// forms the whole function body.
#define HALVIX_FORWARD_NOW(call)                                                                                       \
    if (!m_bridge)                                                                                                     \
        return std::unexpected(missingBridge());                                                                       \
    return m_bridge->call;

// This and the next three block the calling thread until the core answers, and belong on the UI
// thread.
Result<QString> HalvixService::startVPN() { HALVIX_FORWARD_NOW(startVPN()) }
Result<QString> HalvixService::stopVPN() { HALVIX_FORWARD_NOW(stopVPN()) }
// A missing bridge gives a Failure, not false, so callers can tell an unknown state from a closed
// tunnel.
Result<bool> HalvixService::isVPNConnected() { HALVIX_FORWARD_NOW(isVPNConnected()) }
Result<void> HalvixService::setBlockAdsEnabled(bool enabled) { HALVIX_FORWARD_NOW(setBlockAdsEnabled(enabled)) }

// The first macro argument is the value type inside the Result and must agree with the return
// type. The commas between the call's own arguments sit inside its parentheses, so the macro still
// sees two arguments.
QFuture<Result<QString>> HalvixService::connectToServer(const QString& locationType, const QString& tag)
{
    HALVIX_FORWARD(QString, connectToServer(locationType, tag))
}
QFuture<Result<void>> HalvixService::setRoutingMode(bool smart) { HALVIX_FORWARD(void, setRoutingMode(smart)) }
QFuture<Result<void>> HalvixService::setSplitTunnelingEnabled(bool enabled)
{
    HALVIX_FORWARD(void, setSplitTunnelingEnabled(enabled))
}
QFuture<Result<void>> HalvixService::updateTelemetryEvents(bool consent)
{
    HALVIX_FORWARD(void, updateTelemetryEvents(consent))
}
QFuture<Result<void>> HalvixService::updateLocal(const QString& localeCode) { HALVIX_FORWARD(void, updateLocal(localeCode)) }
QFuture<Result<QString>> HalvixService::featureFlag() { HALVIX_FORWARD(QString, featureFlag()) }
// filterType is passed on unchecked; the bridge expects SplitTunnelFilter::packageName or
// ::domain.
QFuture<Result<void>> HalvixService::addSplitTunnelItem(SplitTunnelAction action, const QString& filterType,
                                                        const QString& value)
{
    HALVIX_FORWARD(void, addSplitTunnelItem(action, filterType, value))
}
// Takes no action, unlike addSplitTunnelItem. An empty list is not filtered out here but reaches
// the bridge too.
QFuture<Result<void>> HalvixService::addAllItems(const QString& filterType, const QStringList& values)
{
    HALVIX_FORWARD(void, addAllItems(filterType, values))
}
QFuture<Result<void>> HalvixService::removeAllItems(const QString& filterType, const QStringList& values)
{
    HALVIX_FORWARD(void, removeAllItems(filterType, values))
}
// Gives the core's JSON text undecoded. An empty text is a success meaning no applications, so
// callers must handle it before parsing.
QFuture<Result<QString>> HalvixService::loadInstalledApps() { HALVIX_FORWARD(QString, loadInstalledApps()) }
QFuture<Result<Server>> HalvixService::getAutoServerLocation() { HALVIX_FORWARD(Server, getAutoServerLocation()) }
QFuture<Result<AvailableServers>> HalvixService::getHalvixAvailableServers()
{
    HALVIX_FORWARD(AvailableServers, getHalvixAvailableServers())
}
QFuture<Result<void>> HalvixService::reportIssue(const QString& email, const QString& issueType,
                                                 const QString& description, const QString& device,
                                                 const QString& model)
{
    HALVIX_FORWARD(void, reportIssue(email, issueType, description, device, model))
}
QFuture<Result<UserResponse>> HalvixService::getUserData() { HALVIX_FORWARD(UserResponse, getUserData()) }
QFuture<Result<UserResponse>> HalvixService::fetchUserData() { HALVIX_FORWARD(UserResponse, fetchUserData()) }
QFuture<Result<QString>> HalvixService::getOAuthLoginUrl(const QString& provider)
{
    HALVIX_FORWARD(QString, getOAuthLoginUrl(provider))
}
QFuture<Result<UserResponse>> HalvixService::oAuthLoginCallback(const QString& token)
{
    HALVIX_FORWARD(UserResponse, oAuthLoginCallback(token))
}
QFuture<Result<UserResponse>> HalvixService::login(const QString& email, const QString& password)
{
    HALVIX_FORWARD(UserResponse, login(email, password))
}
QFuture<Result<void>> HalvixService::signUp(const QString& email, const QString& password)
{
    HALVIX_FORWARD(void, signUp(email, password))
}
QFuture<Result<UserResponse>> HalvixService::logout(const QString& email) { HALVIX_FORWARD(UserResponse, logout(email)) }
// Recovery takes three calls: start, validate the code, complete. Nothing is remembered here
// between them, so the email is passed each time and the code twice.
QFuture<Result<void>> HalvixService::startRecoveryByEmail(const QString& email)
{
    HALVIX_FORWARD(void, startRecoveryByEmail(email))
}
QFuture<Result<void>> HalvixService::validateRecoveryCode(const QString& email, const QString& code)
{
    HALVIX_FORWARD(void, validateRecoveryCode(email, code))
}
// The new password comes before the code; both are QString, so swapping them would still compile.
QFuture<Result<void>> HalvixService::completeRecoveryByEmail(const QString& email, const QString& newPassword,
                                                             const QString& code)
{
    HALVIX_FORWARD(void, completeRecoveryByEmail(email, newPassword, code))
}
QFuture<Result<QString>> HalvixService::deviceRemove(const QString& deviceId)
{
    HALVIX_FORWARD(QString, deviceRemove(deviceId))
}
QFuture<Result<QString>> HalvixService::startChangeEmail(const QString& newEmail, const QString& password)
{
    HALVIX_FORWARD(QString, startChangeEmail(newEmail, password))
}
// The new email and the password from startChangeEmail are passed again, because this class stores
// neither.
QFuture<Result<QString>> HalvixService::completeChangeEmail(const QString& newEmail, const QString& password,
                                                            const QString& code)
{
    HALVIX_FORWARD(QString, completeChangeEmail(newEmail, password, code))
}
QFuture<Result<UserResponse>> HalvixService::deleteAccount(const QString& email, const QString& password)
{
    HALVIX_FORWARD(UserResponse, deleteAccount(email, password))
}
QFuture<Result<void>> HalvixService::digitalOceanPrivateServer() { HALVIX_FORWARD(void, digitalOceanPrivateServer()) }
QFuture<Result<void>> HalvixService::googleCloudPrivateServer() { HALVIX_FORWARD(void, googleCloudPrivateServer()) }
QFuture<Result<void>> HalvixService::setUserInput(const QString& value, PrivateServerInput input)
{
    HALVIX_FORWARD(void, setUserInput(value, input))
}
QFuture<Result<void>> HalvixService::validateSession() { HALVIX_FORWARD(void, validateSession()) }
QFuture<Result<void>> HalvixService::startDeployment(const QString& location, const QString& serverName)
{
    HALVIX_FORWARD(void, startDeployment(location, serverName))
}
QFuture<Result<void>> HalvixService::cancelDeployment() { HALVIX_FORWARD(void, cancelDeployment()) }
// The port travels as text and is not checked for being a number here.
QFuture<Result<void>> HalvixService::addServerManually(const QString& ip, const QString& port, const QString& token,
                                                       const QString& serverName)
{
    HALVIX_FORWARD(void, addServerManually(ip, port, token, serverName))
}
QFuture<Result<QString>> HalvixService::inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                                      const QString& accessToken,
                                                                      const QString& alias)
{
    HALVIX_FORWARD(QString, inviteToServerManagerInstance(ip, port, accessToken, alias))
}
QFuture<Result<void>> HalvixService::addServerBasedOnURLs(const QString& accessKey, const QString& serverName)
{
    HALVIX_FORWARD(void, addServerBasedOnURLs(accessKey, serverName))
}

#undef HALVIX_FORWARD
#undef HALVIX_FORWARD_NOW

namespace {
// Only the first text carries the prefix: "Not implemented" becomes "UnsupportedError: Not
// implemented" and plain "Not implemented".
Failure unsupported(const QString& what) { return Failure{QStringLiteral("UnsupportedError: ") + what, what}; }
} // namespace

// The bridge is not consulted, so the answer is the same with or without one.
Result<void> HalvixService::triggerSystemExtension()
{
    return std::unexpected(unsupported(QStringLiteral("This is not supported on desktop")));
}

Result<void> HalvixService::openSystemExtension()
{
    return std::unexpected(unsupported(QStringLiteral("Not implemented")));
}

// Answers with a Failure and not with false, so it must not be read as "not installed".
Result<bool> HalvixService::isSystemExtensionInstalled()
{
    return std::unexpected(unsupported(QStringLiteral("Not implemented")));
}

// Both arguments are ignored: the callback is never stored or called, and the returned Failure is
// the only answer.
Result<void> HalvixService::watchSystemExtensionStatus(QObject*, std::function<void(const MacOSExtensionState&)>)
{
    return std::unexpected(unsupported(QStringLiteral("Not implemented")));
}
