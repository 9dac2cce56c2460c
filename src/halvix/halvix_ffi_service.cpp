/*
 * Drives the core library: sets it up, turns requests into calls of C functions found by name, and
 * turns an answer or a thrown error into a Result. A few calls run on the calling thread, mostly
 * over one cached set of bindings; the others open their own bindings on a background worker and
 * finish on this object's thread. Events take a separate path: the core posts JSON to a port,
 * NativePorts passes it here, and it is held or emitted as a typed signal. Calls that check
 * readiness are refused until init() has succeeded; the rest go to the library regardless.
 */
#include "halvix/halvix_ffi_service.h"

#include "core/common/stack_trace.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"
#include "core/common/bounded_json.h"
#include "core/models/json_read.h"
#include "core/models/location_grouping.h"
#include "halvix/api_check.h"
#include "halvix/background.h"
#include "halvix/errors.h"
#include "halvix/failures.h"
#include "halvix/ffi_platform_paths.h"
#include "halvix/halvix_core_api.h"
#include "halvix/halvix_library.h"
#include "halvix/native_ports.h"
#include "halvix/port_message_limits.h"

#include <QException>
#include <QMetaMethod>
#include <QTimer>
#include <QtConcurrent>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {
// Returned by calls that need set-up when it has not succeeded and left no error text of its own,
// as before the first init().
const QString kNotInitialized = QStringLiteral("Halvix backend is not initialized");
const QString kEnvironment = QStringLiteral("prod");

// A null answer becomes a null QString, which isEmpty() treats like an empty text, so callers need
// no null check of their own.
QString copyAnswer(const char* answer) { return answer ? QString::fromUtf8(answer) : QString(); }

// A worker's answer, with an error of the worker rethrown as itself (not wrapped).
QString takeResult(QFuture<QString>& done)
{
    try {
        return done.result();
    } catch (const QUnhandledException& wrapped) {
        // QtConcurrent wraps an exception that is not a QException; unwrapping it lets the catch
        // blocks further up see the original type. When the wrapper holds nothing, it is passed on
        // itself.
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

// A copy of `text` that stays allocated for the life of the process: the core may keep the
// texts it receives at set-up. Equal texts share one copy, so that set-up run again keeps
// nothing new.
const char* keptCopy(const QString& text)
{
    static std::mutex mutex;
    // Allocated and never deleted, so the pointers stay valid even while static objects are
    // destroyed at exit. A std::set does not move its elements on insertion, so pointers given out
    // earlier survive later calls.
    static auto* kept = new std::set<std::string>;
    std::lock_guard lock(mutex);
    return kept->insert(text.toStdString()).first->c_str();
}

// How many messages of one port are held while nobody listens; beyond it the oldest go.
constexpr std::size_t kMaxHeldMessages = 256;

// An already finished future, so that a call refused early reaches its caller in the same form as
// one that ran.
template <class T>
QFuture<Result<T>> readyFailure(const Failure& failure)
{
    return QtFuture::makeReadyFuture(Result<T>(std::unexpected(failure)));
}
} // namespace

// How a failed call is logged; it shapes the log record only, not the Failure the caller gets.
// Callers fill it by position: {text} logs the fixed message with error and stack attached at
// Error level, while {text, true, false} puts the error's text into the message and attaches
// nothing.
struct HalvixFFIService::FailureLog {
    QString message;
    bool appendError = false; // the error's text follows the message
    bool attachError = true;  // the error and a stack are attached to the record
    LogLevel level = LogLevel::Error;
};

// Fills in the sources the caller left empty, so that setupOrvet() can call both without testing
// them.
HalvixFFIService::HalvixFFIService(HalvixSetupSources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources))
{
    if (!m_sources.telemetryConsent)
        m_sources.telemetryConsent = storedTelemetryConsent;
    if (!m_sources.localeCode)
        m_sources.localeCode = setupLocaleCode;
}

HalvixFFIService::~HalvixFFIService() = default;

// Guard for the calls that need a finished set-up; nullopt means go ahead. Otherwise one text
// serves as both error and message: the localized set-up error if one was recorded, else the fixed
// text.
std::optional<Failure> HalvixFFIService::orvetNotReadyFailure() const
{
    if (m_ready)
        return std::nullopt;
    const QString text = m_setupError.value_or(kNotInitialized);
    return Failure{text, text};
}

// Gives 0 as long as no ports have been created.
int64_t HalvixFFIService::portId(PortKind kind) const { return m_ports ? m_ports->portId(kind) : 0; }

// The UI thread's bindings, opened on first use and kept for later calls. If open() throws,
// m_bindings stays empty and the next call tries again.
HalvixBindings& HalvixFFIService::bindings()
{
    if (!m_bindings)
        m_bindings = std::make_unique<HalvixBindings>(HalvixBindings::open(true));
    return *m_bindings;
}

// With attachError off, the error's text is in the record only if appendError put it into the
// message: "Error stopping VPN: " with an error "timeout" is logged as "Error stopping VPN:
// timeout", without a stack.
void HalvixFFIService::logFailure(const FailureLog& log, const std::exception_ptr& error) const
{
    const QString text = errorText(error);
    const QString message = log.appendError ? log.message + text : log.message;
    if (log.attachError)
        appLogger().log(log.level, message, text, stackTraceOf(error));
    else
        appLogger().log(log.level, message, std::nullopt, std::nullopt);
}

// Runs set-up and then connects the event ports. It can be called again, since readiness and the
// previous error are cleared first. Failures are logged, not reported to the caller, who learns of
// a failed set-up from the calls it makes afterwards.
void HalvixFFIService::init()
{
    m_ready = false;
    m_setupError.reset();
    try {
        setupOrvet();
        // Set-up may have failed before it created the ports, for example while opening the
        // library; connect() needs the object either way.
        if (!m_ports)
            m_ports = new NativePorts(this);
        // UniqueConnection keeps a repeated init() from connecting the slot twice, which would
        // handle each message twice.
        connect(m_ports, &NativePorts::message, this, &HalvixFFIService::onPortMessage, Qt::UniqueConnection);
    } catch (...) {
        const auto e = std::current_exception();
        appLogger().error(QStringLiteral("Error while setting up orvet"), errorText(e), stackTraceOf(e));
    }
}

// Gives the core its directories, locale, consent and port ids, and sets m_ready only after the
// answer has passed both checks. On an error m_ready stays false and m_setupError keeps the
// localized text that refused calls return later.
void HalvixFFIService::setupOrvet()
{
    appLogger().debug(QStringLiteral("Setting up orvet"));
    try {
        int consent = 0;
        // A consent that cannot be read counts as not given: set-up goes on with 0 instead of
        // failing.
        try {
            consent = m_sources.telemetryConsent() ? 1 : 0;
        } catch (...) {
            appLogger().warning(QStringLiteral("No app setting found, defaulting telemetry consent to false"));
        }
        const QString dataDir = AppStorageUtils::getAppDirectory();
        const QString logDir = AppStorageUtils::getAppLogDirectory();
        appLogger().info(QStringLiteral("Orvet configuration - env: %1, dataDir: %2, logDir: %3, telemetryConsent: %4")
                             .arg(kEnvironment, dataDir, logDir, QString::number(consent)));

        // Ordinary calls pass temporary UTF-8 buffers, but the texts for set-up must outlive the
        // call, so all four go through keptCopy().
        const char* cDataDir = keptCopy(dataDir);
        const char* cLogDir = keptCopy(logDir);
        HalvixBindings& lib = bindings();
        const char* cLocale = keptCopy(m_sources.localeCode());
        const char* cEnv = keptCopy(kEnvironment);
        // The ports must exist before the call below, because their ids are among its arguments.
        // Ports from an earlier run are reused.
        if (!m_ports)
            m_ports = new NativePorts(this);

        const auto setupFn = lib.bind<HalvixSetupFn>("setup");
        const QString answer = copyAnswer(setupFn(
            cLogDir, cDataDir, cLocale, cEnv, m_ports->portId(PortKind::logging), m_ports->portId(PortKind::apps),
            m_ports->portId(PortKind::status), m_ports->portId(PortKind::privateServer),
            m_ports->portId(PortKind::appEvent), consent, NativePorts::postingInterface()));
        checkAPIError(answer);
        // Success is matched exactly, so a plain error text that gets past checkAPIError() still
        // counts as a failure, and so would "OK" in capitals.
        if (answer != QLatin1String("ok") && answer != QLatin1String("true"))
            throw PlatformError(QStringLiteral("orvet_setup_failed"), answer);
        m_ready = true;
    } catch (...) {
        const auto e = std::current_exception();
        appLogger().error(QStringLiteral("Failed to set up orvet: ") + errorText(e), errorText(e),
                          stackTraceOf(e));
        m_setupError = localizedDescription(e);
        appLogger().error(QStringLiteral("Orvet setup failed: ") + *m_setupError);
    }
}

// Whether a message of this kind has someone to receive it. A listener on either the value or the
// error signal is enough, since deliver() may emit either one. Kinds without signals here count as
// listened to and so would not be held for want of a listener.
bool HalvixFFIService::hasListener(PortKind kind) const
{
    switch (kind) {
    case PortKind::status:
        return isSignalConnected(QMetaMethod::fromSignal(&HalvixFFIService::statusReceived))
            || isSignalConnected(QMetaMethod::fromSignal(&HalvixFFIService::statusError));
    case PortKind::privateServer:
        return isSignalConnected(QMetaMethod::fromSignal(&HalvixFFIService::privateServerStatusReceived))
            || isSignalConnected(QMetaMethod::fromSignal(&HalvixFFIService::privateServerStatusError));
    case PortKind::appEvent:
        return isSignalConnected(QMetaMethod::fromSignal(&HalvixFFIService::appEventReceived))
            || isSignalConnected(QMetaMethod::fromSignal(&HalvixFFIService::appEventError));
    default: return true;
    }
}

// Entry point for the messages the ports pass on. It drops the two kinds this service does not
// publish, swaps a message over the limits for its rejection reason, and then either holds the
// message or delivers it at once.
void HalvixFFIService::onPortMessage(PortKind kind, const QByteArray& json)
{
    if (kind == PortKind::logging || kind == PortKind::apps)
        return;
    QByteArray message = json;
    // Checked before queueing, so that m_held does not keep the payload of a rejected message.
    if (const auto rejected = PortMessageLimits::rejection(json.constData(), std::size_t(json.size()))) {
        appLogger().error(QStringLiteral("Rejected a message from the core: ") + *rejected);
        // Kept as its reason only: it reaches its stream as an error event, in its place.
        message = NativePorts::rejectedMessage(*rejected);
    }
    // Held while nobody listens, and behind earlier held messages until they are replayed.
    if (!hasListener(kind) || m_held.contains(kind)) {
        auto& held = m_held[kind];
        // With 256 messages held, the next one pushes out the first, so a late listener gets the
        // newest 256 in their order.
        if (held.size() >= kMaxHeldMessages)
            held.erase(held.begin());
        held.push_back(message);
        return;
    }
    deliver(kind, message);
}

// Delivers what was held for a kind and ends the holding. Once an entry exists in m_held, new
// messages keep queueing behind it even if a listener has connected, so whoever connects has to
// call this for live delivery to begin.
void HalvixFFIService::replayHeldMessages(PortKind kind)
{
    // Runs when control is back in the event loop, which leaves the caller time to finish
    // connecting its slots. With `this` as context the replay is dropped if the service is
    // destroyed first.
    QTimer::singleShot(0, this, [this, kind] {
        const auto it = m_held.find(kind);
        if (it == m_held.end())
            return;
        // The list is moved out and its entry erased before the first delivery, so a slot that
        // changes m_held cannot disturb the loop. If two replays were requested, the second finds
        // no entry and returns.
        const std::vector<QByteArray> held = std::move(it->second);
        m_held.erase(it);
        for (const QByteArray& json : held)
            deliver(kind, json);
    });
}

// Decodes one message and emits it as the typed signal of its kind. A failure on the way becomes
// the error signal of the same kind, so a bad message is reported to its listeners and those after
// it still go through.
void HalvixFFIService::deliver(PortKind kind, const QByteArray& json)
{
    try {
        // Throwing sends the stored reason down the same path as a decoding error.
        if (const auto rejected = NativePorts::rejectionOf(json))
            throw HalvixException(QStringLiteral("Rejected a message from the core: ") + *rejected);
        const auto parsed = BoundedJson::parse(QByteArrayView(json), BoundedJson::kMessage);
        // An array or a bare value is valid JSON too, but the readers below expect named fields.
        if (!parsed.is_object())
            throw TypeError(QStringLiteral("a port message must be a JSON object"));
        switch (kind) {
        case PortKind::status:
            // Kept for watchers that come later.
            m_latestStatus = HalvixStatus::fromJson(parsed);
            // The status is stored before the signal goes out, so a slot that asks for the latest
            // one sees this one. A message that fails to decode leaves the earlier status in
            // place.
            emit statusReceived(*m_latestStatus);
            break;
        case PortKind::privateServer: emit privateServerStatusReceived(PrivateServerStatus::fromJson(parsed)); break;
        case PortKind::appEvent: emit appEventReceived(AppEvent::fromJson(parsed)); break;
        default: break;
        }
    } catch (...) {
        const QString error = errorText(std::current_exception());
        switch (kind) {
        case PortKind::status: emit statusError(error); break;
        case PortKind::privateServer: emit privateServerStatusError(error); break;
        case PortKind::appEvent: emit appEventError(error); break;
        default: break;
        }
    }
}

// ---- operations on the UI thread ----

Result<QString> HalvixFFIService::startVPN()
{
    if (auto notReady = orvetNotReadyFailure())
        return std::unexpected(*notReady);
    try {
        appLogger().debug(QStringLiteral("Starting VPN"));
        // `paths` owns the bytes behind the three pointers, so it has to live until fn returns. If
        // make() throws, the catch below turns the error into a Failure.
        const FfiPlatformPaths paths = FfiPlatformPaths::make();
        const auto fn = bindings().bind<HalvixTextFn3>("startVPN");
        const QString answer = copyAnswer(fn(paths.logFile.constData(), paths.dataDir.constData(),
                                             paths.locale.constData()));
        // Any text in the answer counts as an error here, so only an empty or null answer leads to
        // success. This differs from the calls that go through checkAPIError().
        if (!answer.isEmpty())
            return fail(answer, answer);
        appLogger().debug(QStringLiteral("startVPN result: ") + answer);
        return QString();
    } catch (...) {
        const auto e = std::current_exception();
        logFailure({QStringLiteral("Error starting VPN: "), true, false}, e);
        return std::unexpected(toFailure(e));
    }
}

// For the UI thread: uses the cached bindings.
Result<QString> HalvixFFIService::stopVPN() { return stopVPN(false); }

// For callers on other threads: opens bindings for this one call and leaves m_bindings alone.
Result<QString> HalvixFFIService::stopVPNFromAnyThread() { return stopVPN(true); }

Result<QString> HalvixFFIService::stopVPN(bool ownBindings)
{
    if (auto notReady = orvetNotReadyFailure())
        return std::unexpected(*notReady);
    try {
        appLogger().debug(QStringLiteral("Stopping VPN"));
        // The UI thread's bindings bind on first use and are not to be touched from another
        // thread; a caller elsewhere opens its own (the loader hands back the same library).
        std::optional<HalvixBindings> own;
        // emplace() returns the bindings it has just stored, and `own`, declared outside this
        // expression, keeps them until the call is made and its answer copied.
        HalvixBindings& lib = ownBindings ? own.emplace(HalvixBindings::open(false)) : bindings();
        const QString answer = copyAnswer(lib.bind<HalvixTextFn0>("stopVPN")());
        // As in startVPN(), any text is an error; here the second argument is left empty.
        if (!answer.isEmpty())
            return fail(answer, QString());
        appLogger().debug(QStringLiteral("stopVPN result: ") + answer);
        return QString();
    } catch (...) {
        const auto e = std::current_exception();
        logFailure({QStringLiteral("Error stopping VPN: "), true, false}, e);
        return std::unexpected(toFailure(e));
    }
}

// The C function answers an int: 0 gives false and any other value true. A failure is returned
// without being logged.
Result<bool> HalvixFFIService::isVPNConnected()
{
    if (auto notReady = orvetNotReadyFailure())
        return std::unexpected(*notReady);
    try {
        return bindings().bind<HalvixIntFn0>("isVPNConnected")() != 0;
    } catch (...) {
        return std::unexpected(toFailure(std::current_exception()));
    }
}

// Runs on the calling thread over the cached bindings, so it returns only once the core has
// answered. There is no readiness check: the call is made even if set-up failed, and
// checkAPIError() judges the answer.
Result<void> HalvixFFIService::setBlockAdsEnabled(bool enabled)
{
    try {
        checkAPIError(copyAnswer(bindings().bind<HalvixFlagFn>("setBlockAdsEnabled")(enabled ? 1 : 0)));
        return {};
    } catch (...) {
        const auto e = std::current_exception();
        logFailure({QStringLiteral("setBlockAdsEnabled error: "), true, true}, e);
        return std::unexpected(toFailure(e));
    }
}

// ---- operations on background workers ----

template <class T>
QFuture<Result<T>> HalvixFFIService::run(std::function<QString(HalvixBindings&)> call, bool check,
                                         std::function<T(const QString&)> decode, FailureLog log)
{
    // The worker opens its own bindings, since the cached ones belong to the UI thread. Only a
    // copied QString comes back from it, and an exception travels inside the future.
    QFuture<QString> work = runInBackground([call = std::move(call)] {
        HalvixBindings lib = HalvixBindings::open(false);
        return call(lib);
    });
    // The continuation takes the future rather than its value, so that it also runs when the
    // worker threw; takeResult() then rethrows inside the try. `this` as context brings it to this
    // object's thread and keeps it from running once the object is gone.
    return work.then(this, [this, check, decode = std::move(decode), log = std::move(log)](QFuture<QString> done) {
        try {
            const QString answer = takeResult(done);
            // With check off, the decoder gets the answer unexamined. The decoder runs inside the
            // try as well, so an answer it cannot read ends as a logged Failure, just like a
            // failed call.
            if (check)
                checkAPIError(answer);
            return Result<T>(decode(answer));
        } catch (...) {
            const auto e = std::current_exception();
            logFailure(log, e);
            return Result<T>(std::unexpected(toFailure(e)));
        }
    });
}

// The counterpart of run() for calls whose answer tells only success or error: it is checked every
// time and then discarded.
QFuture<Result<void>> HalvixFFIService::runVoid(std::function<QString(HalvixBindings&)> call, FailureLog log)
{
    QFuture<QString> work = runInBackground([call = std::move(call)] {
        HalvixBindings lib = HalvixBindings::open(false);
        return call(lib);
    });
    return work.then(this, [this, log = std::move(log)](QFuture<QString> done) {
        try {
            checkAPIError(takeResult(done));
            return Result<void>();
        } catch (...) {
            const auto e = std::current_exception();
            logFailure(log, e);
            return Result<void>(std::unexpected(toFailure(e)));
        }
    });
}

namespace {
// Calls of the core's functions by name, each with its own native copies of the arguments.
std::function<QString(HalvixBindings&)> call0(const char* name)
{
    // Only the pointer to the name is captured, so it must outlive the worker's call; string
    // literals do.
    return [name](HalvixBindings& lib) { return copyAnswer(lib.bind<HalvixTextFn0>(name)()); };
}
std::function<QString(HalvixBindings&)> callFlag(const char* name, bool on)
{
    // The C interface has no bool, so a switch is passed as 1 or 0.
    return [name, on](HalvixBindings& lib) { return copyAnswer(lib.bind<HalvixFlagFn>(name)(on ? 1 : 0)); };
}
std::function<QString(HalvixBindings&)> call1(const char* name, QString a)
{
    return [name, a](HalvixBindings& lib) {
        // The QString is captured by value, and its UTF-8 buffer is a temporary that lasts to the
        // end of this statement, past both the call and the copying of the answer. Moving
        // constData() into a separate variable first would leave it dangling.
        return copyAnswer(lib.bind<HalvixTextFn1>(name)(a.toUtf8().constData()));
    };
}
std::function<QString(HalvixBindings&)> call2(const char* name, QString a, QString b)
{
    return [name, a, b](HalvixBindings& lib) {
        return copyAnswer(lib.bind<HalvixTextFn2>(name)(a.toUtf8().constData(), b.toUtf8().constData()));
    };
}
std::function<QString(HalvixBindings&)> call3(const char* name, QString a, QString b, QString c)
{
    return [name, a, b, c](HalvixBindings& lib) {
        return copyAnswer(lib.bind<HalvixTextFn3>(name)(a.toUtf8().constData(), b.toUtf8().constData(),
                                                         c.toUtf8().constData()));
    };
}
// Arguments reach the core in the order given here. They all have the same type, so a swapped pair
// compiles without complaint; compare with the C declaration when adding a call.
std::function<QString(HalvixBindings&)> call4(const char* name, QString a, QString b, QString c, QString d)
{
    return [name, a, b, c, d](HalvixBindings& lib) {
        return copyAnswer(lib.bind<HalvixTextFn4>(name)(a.toUtf8().constData(), b.toUtf8().constData(),
                                                         c.toUtf8().constData(), d.toUtf8().constData()));
    };
}

// Gives callers a fixed "ok" in place of the core's own answer. It is used with check on, so an
// error has been raised before this runs.
QString ok(const QString&) { return QStringLiteral("ok"); }
QString itself(const QString& answer) { return answer; }
UserResponse account(const QString& answer) { return decodeUserResponse(answer); }

// Packs the values into one JSON array text, with quotes escaped by dump(): a.com and b.com become
// ["a.com","b.com"]. Starting from an explicit array makes an empty list "[]"; a default json
// value would give "null".
QString valuesJson(const QStringList& values)
{
    nlohmann::json list = nlohmann::json::array();
    for (const QString& v : values)
        list.push_back(v.toStdString());
    return QString::fromStdString(list.dump());
}
} // namespace

QFuture<Result<QString>> HalvixFFIService::connectToServer(const QString& locationType, const QString& tag)
{
    if (auto notReady = orvetNotReadyFailure())
        return readyFailure<QString>(*notReady);
    const FailureLog log{QStringLiteral("Error connecting to server")};
    std::shared_ptr<FfiPlatformPaths> paths;
    try {
        // Made before the worker starts, because make() belongs on the UI thread. The shared
        // pointer lets copies of the call share one set of bytes, which lives as long as the last
        // copy.
        paths = std::make_shared<FfiPlatformPaths>(FfiPlatformPaths::make());
    } catch (...) {
        // No worker has been started yet, so the failure is logged and wrapped here; run() does
        // the same for later errors.
        const auto e = std::current_exception();
        logFailure(log, e);
        return readyFailure<QString>(toFailure(e));
    }
    // Written out because two arguments are Qt texts converted on the worker, while the other
    // three are already stored as bytes.
    auto call = [type = locationType, tag, paths](HalvixBindings& lib) {
        return copyAnswer(lib.bind<HalvixTextFn5>("connectToServer")(
            type.toUtf8().constData(), tag.toUtf8().constData(), paths->logFile.constData(),
            paths->dataDir.constData(), paths->locale.constData()));
    };
    return run<QString>(call, true, ok, log);
}

// Refused before set-up has succeeded, unlike the setters that follow, which are sent in any
// state.
QFuture<Result<void>> HalvixFFIService::setRoutingMode(bool smart)
{
    if (auto notReady = orvetNotReadyFailure())
        return readyFailure<void>(*notReady);
    return runVoid(callFlag("setSmartRoutingEnabled", smart), {QStringLiteral("Error setting routing mode via FFI")});
}

QFuture<Result<void>> HalvixFFIService::setSplitTunnelingEnabled(bool enabled)
{
    return runVoid(callFlag("setSplitTunnelingEnabled", enabled), {QStringLiteral("Error setting split tunneling")});
}

QFuture<Result<void>> HalvixFFIService::updateTelemetryEvents(bool consent)
{
    return runVoid(callFlag("updateTelemetryConsent", consent), {QStringLiteral("Error updating telemetry events")});
}

QFuture<Result<void>> HalvixFFIService::updateLocal(const QString& localeCode)
{
    return runVoid(call1("updateLocale", localeCode), {QStringLiteral("Error while updating local")});
}

// The JSON text is handed on undecoded once it has been checked for an error; FeatureMapX::parse()
// turns such a text into a map.
QFuture<Result<QString>> HalvixFFIService::featureFlag()
{
    return run<QString>(call0("availableFeatures"), true, itself, {QStringLiteral("Error getting feature flag")});
}

QFuture<Result<void>> HalvixFFIService::addSplitTunnelItem(SplitTunnelAction action, const QString& filterType,
                                                           const QString& value)
{
    // One method serves both directions: the action picks the C function and the log message
    // together, and anything but add removes.
    const bool add = action == SplitTunnelAction::add;
    return runVoid(call2(add ? "addSplitTunnelItem" : "removeSplitTunnelItem", filterType, value),
                   {add ? QStringLiteral("Error adding split tunnel item") : QStringLiteral("Error removing split tunnel item")});
}

QFuture<Result<void>> HalvixFFIService::addAllItems(const QString& filterType, const QStringList& values)
{
    // The whole list crosses in a single call as one JSON text, built here on the calling thread
    // before the worker starts.
    return runVoid(call2("addSplitTunnelItems", filterType, valuesJson(values)),
                   {QStringLiteral("Error adding split tunnel items")});
}

QFuture<Result<void>> HalvixFFIService::removeAllItems(const QString& filterType, const QStringList& values)
{
    return runVoid(call2("removeSplitTunnelItems", filterType, valuesJson(values)),
                   {QStringLiteral("Error removing split tunnel items")});
}

// Does not go through run(): the answer is returned as it came, without checkAPIError(), and a
// failure is returned without being logged.
QFuture<Result<QString>> HalvixFFIService::loadInstalledApps()
{
    QString dataDir;
    try {
        // Looked up before the worker starts, so a failure to find the directory comes back as a
        // finished future and the core is not called.
        dataDir = AppStorageUtils::getAppDirectory();
    } catch (...) {
        return readyFailure<QString>(toFailure(std::current_exception()));
    }
    QFuture<QString> work = runInBackground([dataDir] {
        HalvixBindings lib = HalvixBindings::open(false);
        return copyAnswer(lib.bind<HalvixTextFn1>("loadInstalledApps")(dataDir.toUtf8().constData()));
    });
    // The lambda captures nothing of the service; `this` only selects the thread it runs on.
    return work.then(this, [](QFuture<QString> done) {
        try {
            return Result<QString>(takeResult(done));
        } catch (...) {
            return Result<QString>(std::unexpected(toFailure(std::current_exception())));
        }
    });
}

QFuture<Result<Server>> HalvixFFIService::getAutoServerLocation()
{
    // The JSON is read by the decoder, so on this object's thread, and a parse error becomes a
    // Failure with the message below in the log.
    return run<Server>(call0("getAutoLocation"), true,
                       [](const QString& answer) { return Server::fromJson(JsonRead::parse(answer)); },
                       {QStringLiteral("Error while getting auto location")});
}

QFuture<Result<AvailableServers>> HalvixFFIService::getHalvixAvailableServers()
{
    // The catalogue is large: the worker that made the call also reads the answer, once, and
    // the UI thread only logs and hands the typed record on.
    QFuture<CatalogueAnswer> work = QtConcurrent::run(&backgroundPool(), [] {
        CatalogueAnswer read;
        // An exception is stored in the answer instead of leaving the worker, so the continuation
        // receives one object for every outcome and rethrows from it.
        try {
            HalvixBindings lib = HalvixBindings::open(false);
            // Read from the core's own bytes: they are not copied into a text first.
            const char* answer = lib.bind<HalvixTextFn0>("getAvailableServers")();
            // strlen() must not be given null, so a null answer becomes an empty view. The view's
            // length leaves out the closing NUL.
            read = readCatalogueAnswer(answer ? QByteArrayView(answer, qsizetype(std::strlen(answer))) : QByteArrayView());
        } catch (...) {
            read.failure = std::current_exception();
        }
        // The catalogue goes on to the UI thread at once; its arrangement is made meanwhile,
        // on another worker, so that it is ready when the screens and the tray read it.
        if (read.servers && read.servers->arrangement)
            backgroundPool().start([arranging = read.servers->arrangement] { arranging->get(); });
        return read;
    });
    return work.then(this, [this](QFuture<CatalogueAnswer> done) {
        const FailureLog log{QStringLiteral("Error getting available servers")};
        try {
            // Moves the catalogue out of the future rather than copying it; the result cannot be
            // taken a second time.
            CatalogueAnswer read = done.takeResult();
            // The order matters: a stored exception comes first, then an error reported by the
            // core, and only when neither is set are the servers dereferenced.
            if (read.failure)
                std::rethrow_exception(read.failure);
            if (read.apiError) {
                appLogger().error(QStringLiteral("API Error: ") + *read.apiError);
                throw PlatformError(*read.apiError, *read.apiError);
            }
            return Result<AvailableServers>(std::move(*read.servers));
        } catch (...) {
            const auto e = std::current_exception();
            logFailure(log, e);
            return Result<AvailableServers>(std::unexpected(toFailure(e)));
        }
    });
}

QFuture<Result<void>> HalvixFFIService::reportIssue(const QString& email, const QString& issueType,
                                                    const QString& description, const QString& device,
                                                    const QString& model)
{
    auto call = [email, issueType, description, device, model](HalvixBindings& lib) {
        return copyAnswer(lib.bind<HalvixTextFn6>("reportIssue")(
            email.toUtf8().constData(), issueType.toUtf8().constData(), description.toUtf8().constData(),
            device.toUtf8().constData(), model.toUtf8().constData(), ""));
    };
    // The error's text follows the colon in the message, and since attachError keeps its default,
    // the error and its stack are attached as well.
    return runVoid(call, {QStringLiteral("Error reporting issue: "), true});
}

QFuture<Result<UserResponse>> HalvixFFIService::getUserData()
{
    // With check off, the raw answer goes straight to decodeUserResponse(), without
    // checkAPIError() before it.
    return run<UserResponse>(call0("getUserData"), false, account, {QStringLiteral("Error getting user data")});
}

QFuture<Result<UserResponse>> HalvixFFIService::fetchUserData()
{
    return run<UserResponse>(call0("fetchUserData"), false, account, {QStringLiteral("error fetchUser data")});
}

QFuture<Result<QString>> HalvixFFIService::getOAuthLoginUrl(const QString& provider)
{
    return run<QString>(call1("oauthLoginUrl", provider), false, itself, {QStringLiteral("error getting oauth url")});
}

QFuture<Result<UserResponse>> HalvixFFIService::oAuthLoginCallback(const QString& token)
{
    return run<UserResponse>(call1("oAuthLoginCallback", token), false, account,
                             {QStringLiteral("error oauth callback")});
}

QFuture<Result<UserResponse>> HalvixFFIService::login(const QString& email, const QString& password)
{
    // Checked first, so an error object is raised as such before the decoder looks for account
    // data.
    return run<UserResponse>(call2("login", email, password), true, account, {QStringLiteral("error while login")});
}

QFuture<Result<void>> HalvixFFIService::signUp(const QString& email, const QString& password)
{
    // Unlike login(), the answer is only checked for an error, and no account data is returned.
    return runVoid(call2("signup", email, password), {QStringLiteral("Error signing up")});
}

QFuture<Result<UserResponse>> HalvixFFIService::logout(const QString& email)
{
    // The answer to a logout is decoded as account data too, so the caller gets the state that
    // follows it.
    return run<UserResponse>(call1("logout", email), true, account, {QStringLiteral("error while logout")});
}

QFuture<Result<void>> HalvixFFIService::startRecoveryByEmail(const QString& email)
{
    return runVoid(call1("startRecoveryByEmail", email), {QStringLiteral("Error starting recovery by email")});
}

QFuture<Result<void>> HalvixFFIService::validateRecoveryCode(const QString& email, const QString& code)
{
    return runVoid(call2("validateEmailRecoveryCode", email, code), {QStringLiteral("Error validating recovery code")});
}

QFuture<Result<void>> HalvixFFIService::completeRecoveryByEmail(const QString& email, const QString& newPassword,
                                                                const QString& code)
{
    // The new password comes before the code, as the C function expects. Both are texts, so
    // swapping them would go unnoticed by the compiler.
    return runVoid(call3("completeRecoveryByEmail", email, newPassword, code),
                   {QStringLiteral("Error completing recovery by email")});
}

QFuture<Result<QString>> HalvixFFIService::deviceRemove(const QString& deviceId)
{
    // The caller receives the fixed "ok" once the check has passed, whatever text the core sent.
    return run<QString>(call1("removeDevice", deviceId), true, ok, {QStringLiteral("Error removing device")});
}

QFuture<Result<QString>> HalvixFFIService::startChangeEmail(const QString& newEmail, const QString& password)
{
    return run<QString>(call2("startChangeEmail", newEmail, password), true, ok,
                        {QStringLiteral("Error starting change email")});
}

QFuture<Result<QString>> HalvixFFIService::completeChangeEmail(const QString& newEmail, const QString& password,
                                                               const QString& code)
{
    // The code goes last, after the address and the password, and the result is again the fixed
    // "ok".
    return run<QString>(call3("completeChangeEmail", newEmail, password, code), true, ok,
                        {QStringLiteral("Error completing change email")});
}

QFuture<Result<UserResponse>> HalvixFFIService::deleteAccount(const QString& email, const QString& password)
{
    // As with logout(), the checked answer is decoded as account data.
    return run<UserResponse>(call2("deleteAccount", email, password), true, account,
                             {QStringLiteral("Error deleting account")});
}

QFuture<Result<void>> HalvixFFIService::digitalOceanPrivateServer()
{
    // The values after the message are, in order, appendError, attachError and level: the error
    // and stack are attached, but the record is written at Info.
    return runVoid(call0("digitalOceanPrivateServer"),
                   {QStringLiteral("Error starting Digital Ocean private server"), false, true, LogLevel::Info});
}

QFuture<Result<void>> HalvixFFIService::googleCloudPrivateServer()
{
    return runVoid(call0("googleCloudPrivateServer"),
                   {QStringLiteral("Error starting Google Cloud private server"), false, true, LogLevel::Info});
}

QFuture<Result<void>> HalvixFFIService::setUserInput(const QString& value, PrivateServerInput input)
{
    // Any input other than selectAccount goes to selectProject.
    const char* name = input == PrivateServerInput::selectAccount ? "selectAccount" : "selectProject";
    // The value's native copy is made here, on the calling thread.
    auto call = [name, native = value.toUtf8()](HalvixBindings& lib) {
        // The lambda owns `native`, so the pointer stays valid throughout the call.
        return copyAnswer(lib.bind<HalvixTextFn1>(name)(native.constData()));
    };
    return runVoid(call, {QStringLiteral("Error setting user input"), false, true, LogLevel::Info});
}

QFuture<Result<void>> HalvixFFIService::validateSession()
{
    return runVoid(call0("validateSession"), {QStringLiteral("Error validating session"), false, true, LogLevel::Info});
}

QFuture<Result<void>> HalvixFFIService::startDeployment(const QString& location, const QString& serverName)
{
    // The name must match the library's exported symbol letter for letter, unusual spelling
    // included: it is looked up at run time, so a changed letter would compile and then fail to
    // bind.
    return runVoid(call2("startDepolyment", location, serverName), {QStringLiteral("Error starting deployment")});
}

QFuture<Result<void>> HalvixFFIService::cancelDeployment()
{
    // Spelled as the library exports it, as in startDeployment().
    return runVoid(call0("cancelDepolyment"), {QStringLiteral("Error cancelling deployment")});
}

QFuture<Result<void>> HalvixFFIService::addServerManually(const QString& ip, const QString& port,
                                                          const QString& token, const QString& serverName)
{
    return runVoid(call4("addServerManagerInstance", ip, port, token, serverName),
                   {QStringLiteral("Error adding server manually")});
}

QFuture<Result<QString>> HalvixFFIService::inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                                         const QString& accessToken,
                                                                         const QString& alias)
{
    // The checked answer itself is the result here, not a fixed "ok", because the caller needs the
    // text the core sends back.
    return run<QString>(call4("inviteToServerManagerInstance", ip, port, accessToken, alias), true, itself,
                        {QStringLiteral("Error inviting to server manager instance")});
}

QFuture<Result<void>> HalvixFFIService::addServerBasedOnURLs(const QString& accessKey, const QString& serverName)
{
    // Written out because the C function takes an int between its two texts, which none of the
    // helpers above can pass.
    auto call = [accessKey, serverName](HalvixBindings& lib) {
        return copyAnswer(lib.bind<HalvixUrlsFn>("addServerBasedOnURLs")(accessKey.toUtf8().constData(), 1,
                                                                          serverName.toUtf8().constData()));
    };
    return runVoid(call, {QStringLiteral("Error adding server based on URLs")});
}
