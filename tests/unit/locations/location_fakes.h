/*
 * Lets a test decide when and how the code under test gets its answers. A location call or a
 * tunnel connect appends an entry to a vector and returns an unfinished future; the test answers
 * that entry by index and then calls settle() so that queued continuations can deliver the result.
 * The tunnel fake is owned by the holder built around it, so what it records lives in a shared log
 * the test keeps. The helpers at the end build locations, catalogues and servers from a few
 * strings.
 */
#pragma once

// Recording fakes for the location holders, the server selection and the home screen:
// every core call answers through a promise the test completes when it wants.

#include "core/services/logging/logger.h"
#include "features/vpn/location_services.h"
#include "features/vpn/tunnel_services.h"
#include "features/vpn/vpn_notifier.h"
#include "features/vpn/vpn_status_notifier.h"

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>
#include <memory>
#include <vector>

// A call that waits until the test answers it.
template <class T>
struct PendingCall {
    // QPromise can be moved but not copied; holding it by shared pointer lets copies of an entry
    // answer the same call and keeps the promise in place when the vector grows.
    std::shared_ptr<QPromise<T>> promise = std::make_shared<QPromise<T>>();

    QFuture<T> start()
    {
        promise->start();
        return promise->future();
    }
    // Good for one answer: once finish() has run, QPromise ignores a further result.
    void answer(const T& value)
    {
        promise->addResult(value);
        promise->finish();
    }
};

// Lets queued continuations run.
inline void settle()
{
    // One pass may run a continuation that queues another, so several passes follow. None of them
    // waits, so work still due on a timer or another thread can be outstanding afterwards.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class FakeLocationServices : public LocationServices {
public:
    // The index is the call order: the first request is autoCalls[0], the second autoCalls[1].
    QFuture<Result<Server>> getAutoServerLocation() override { return autoCalls.emplace_back().start(); }
    QFuture<Result<AvailableServers>> getAvailableServers() override { return catalogueCalls.emplace_back().start(); }
    ServerLocationEntity savedLocation() override { return stored.value_or(initialServerLocation()); }
    void saveLocation(const ServerLocationEntity& location) override
    {
        // Saving A and then B leaves B in stored and both in saves; a test that presets stored
        // adds nothing to saves.
        stored = location;
        saves.push_back(location);
    }
    QList<PrivateServerEntity> privateServers() override { return servers; }

    std::vector<PendingCall<Result<Server>>> autoCalls;
    std::vector<PendingCall<Result<AvailableServers>>> catalogueCalls;
    std::optional<ServerLocationEntity> stored;
    std::vector<ServerLocationEntity> saves;
    QList<PrivateServerEntity> servers;
};

class FakeTunnelServices : public TunnelServices {
public:
    struct Log {
        QStringList calls;
        std::vector<PendingCall<Result<QString>>> connects;
        Result<QString> startAnswer = QString();
        Result<QString> stopAnswer = QString();
    };

    explicit FakeTunnelServices(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    QFuture<Result<QString>> startVPN() override
    {
        m_log->calls << QStringLiteral("startVPN");
        // The answer is read at the moment of the call, so a test sets startAnswer beforehand.
        return QtFuture::makeReadyFuture(m_log->startAnswer);
    }
    QFuture<Result<QString>> stopVPN() override
    {
        m_log->calls << QStringLiteral("stopVPN");
        return QtFuture::makeReadyFuture(m_log->stopAnswer);
    }
    QFuture<Result<QString>> connectToServer(const QString& typeName, const QString& tag) override
    {
        // Connects are counted apart from the other calls: after startVPN and one connect, the
        // connect is calls[1] but connects[0].
        m_log->calls << QStringLiteral("connect %1 %2").arg(typeName, tag);
        return m_log->connects.emplace_back().start();
    }
    SavedLocation savedLocation() override { return {QStringLiteral("auto"), QString()}; }
    bool isPrivateServerStored(const QString&) override { return true; }
    void forgetSavedLocation() override {}
    void recordSuccessfulConnection() override {}
    void refreshAutoLocation() override {}
    void scheduleNotification(int, const QString&, const QString&, std::chrono::seconds) override {}

private:
    std::shared_ptr<Log> m_log;
};

// Puts a tunnel holder with a recording fake and a status holder the test drives into the
// state container.
inline std::shared_ptr<FakeTunnelServices::Log> installFakeTunnel()
{
    auto log = std::make_shared<FakeTunnelServices::Log>();
    // This is the same notifier that reportStatus() looks up. Overriding VPNStatusNotifier after
    // this point would leave the tunnel holder with the earlier pointer.
    auto* status = StateContainer::instance().read<VPNStatusNotifier>();
    StateContainer::instance().overrideWith(new VpnNotifier(std::make_unique<FakeTunnelServices>(log), status));
    return log;
}

inline void reportStatus(VPNStatus status, std::optional<QString> error = {})
{
    StateContainer::instance().read<VPNStatusNotifier>()->onStatus(HalvixStatus{status, std::move(error)});
}

// Keeps every log line for checks.
class RecordingLogPrinter : public LogPrinter {
public:
    void print(const LogRecord& record) override { lines << record.message; }
    bool contains(const QString& text) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
    QStringList lines;
};

inline std::shared_ptr<RecordingLogPrinter> recordLogs()
{
    auto printer = std::make_shared<RecordingLogPrinter>();
    setRootLogPrinter(printer);
    return printer;
}

inline Location_ makeLocation(const QString& country, const QString& code, const QString& city, const QString& tag)
{
    Location_ l;
    l.country = country;
    l.countryCode = code;
    l.city = city;
    l.tag = tag;
    // "wg-ber-1" gives "wg"; a tag without a hyphen is taken whole, and an empty tag gives an
    // empty protocol.
    l.protocol = tag.section(QLatin1Char('-'), 0, 0);
    return l;
}

inline AvailableServers makeCatalogue(const std::vector<Location_>& locations)
{
    AvailableServers servers;
    servers.halvix.locations = locations;
    return servers;
}

inline Server makeAutoServer(const QString& country, const QString& code, const QString& city, const QString& tag)
{
    Server s;
    s.group = QStringLiteral("auto");
    s.tag = tag;
    s.type = QStringLiteral("wireguard");
    // The tag sits on the server alone; its location gets an empty tag and therefore an empty
    // protocol.
    s.location = makeLocation(country, code, city, QString());
    return s;
}
