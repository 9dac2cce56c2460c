/*
 * Lets the private-server holders run without a network or a disk by answering with futures that
 * are already finished. A test sets the outcome beforehand through the public fields, such as
 * callResult or saveFails, and afterwards reads what was asked from the recorded calls and
 * counters. Status events run the other way: the holder's callback is kept and post() invokes it.
 * Saving and deleting change the stored list, so later reads see the effect.
 */
#pragma once

// A recording stand-in for what the private-server holders ask of the program.
#include "features/private_server/private_server_services.h"

#include <QFuture>
#include <QStringList>
#include <stdexcept>

namespace {

template <class T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

class FakePrivateServerServices : public PrivateServerServices {
public:
    // Keeps one callback, so a later watcher replaces the earlier one. The QObject is ignored and
    // the returned connection is empty, so the callback is not dropped when that object is
    // destroyed.
    QMetaObject::Connection watchPrivateServerStatus(QObject*, std::function<void(const PrivateServerStatus&)> on) override
    {
        onStatus = std::move(on);
        return {};
    }
    // Runs the callback before returning. A watcher must have registered first, since calling an
    // empty std::function throws.
    void post(QString status, std::optional<QString> data = {}, std::optional<QString> error = {})
    {
        onStatus(PrivateServerStatus{std::move(status), std::move(data), std::move(error)});
    }

    // This group of requests succeeds regardless of callResult and leaves no trace in the recorded
    // calls.
    QFuture<Result<void>> digitalOceanPrivateServer() override { return ready(Result<void>{}); }
    QFuture<Result<void>> googleCloudPrivateServer() override { return ready(Result<void>{}); }
    QFuture<Result<void>> setUserInput(const QString&, PrivateServerInput) override { return ready(Result<void>{}); }
    QFuture<Result<void>> validateSession() override { return ready(Result<void>{}); }
    QFuture<Result<void>> startDeployment(const QString&, const QString&) override { return ready(Result<void>{}); }
    QFuture<Result<void>> cancelDeployment() override { return ready(Result<void>{}); }
    QFuture<Result<void>> addServerManually(const QString& ip, const QString& port, const QString& token,
                                            const QString& name) override
    {
        calls << QStringList{"addServerManually", ip, port, token, name}.join('|');
        return ready(callResult);
    }
    QFuture<Result<QString>> inviteToServerManagerInstance(const QString& ip, const QString& port, const QString& token,
                                                           const QString& alias) override
    {
        calls << QStringList{"invite", ip, port, token, alias}.join('|');
        return ready(inviteResult);
    }
    QFuture<Result<void>> addServerBasedOnURLs(const QString& key, const QString& name) override
    {
        calls << QStringList{"join", key, name}.join('|');
        return ready(callResult);
    }

    QList<PrivateServerEntity> privateServers() override { return stored; }
    QFuture<void> savePrivateServer(const PrivateServerEntity& server) override
    {
        // Recorded before the failure is decided, so `saved` lists the attempts while `stored`
        // gains only those that succeeded.
        saved << server;
        if (saveFails)
            return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(std::runtime_error("disk full")));
        stored << server;
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> deletePrivateServer(const QString& name) override
    {
        for (qsizetype i = 0; i < stored.size(); ++i)
            if (stored[i].serverName == name) {
                stored.removeAt(i);
                return QtFuture::makeReadyFuture();
            }
        // An unknown name gives a failed future and not a direct throw, so the caller meets it
        // where it handles the result.
        return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(std::runtime_error("no such server")));
    }
    void resetSelectedLocation() override
    {
        ++resets;
        selected.clear();
    }
    QString selectedPrivateServer() override { return selected; }
    bool isTunnelInUse() override { return tunnelInUse; }
    void reconnectToSmartLocation() override { ++reconnects; }
    void selectAndConnect(const QString& name) override { calls << "selectAndConnect|" + name; }

    std::function<void(const PrivateServerStatus&)> onStatus;
    // A default result is a success; for the invitation below it is a success holding an empty
    // string.
    Result<void> callResult{};
    Result<QString> inviteResult{};
    bool saveFails = false;
    QStringList calls;
    QList<PrivateServerEntity> saved;
    QList<PrivateServerEntity> stored;
    int resets = 0;
    QString selected;
    bool tunnelInUse = false;
    int reconnects = 0;
};

} // namespace
