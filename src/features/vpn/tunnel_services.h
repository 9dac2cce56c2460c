#pragma once

#include "core/common/result.h"

#include <QFuture>
#include <QString>
#include <chrono>
#include <memory>

// What the tunnel state holder asks of the rest of the program: the bridge's tunnel calls,
// the saved location, the settings record, the location refresh and desktop notifications.
// The program's implementation reaches the registered services and the other state holders;
// tests put a recording fake in its place.
class TunnelServices {
public:
    virtual ~TunnelServices() = default;

    // The bridge's tunnel calls, answered unchanged (an empty text on success).
    virtual QFuture<Result<QString>> startVPN() = 0;
    virtual QFuture<Result<QString>> stopVPN() = 0;
    virtual QFuture<Result<QString>> connectToServer(const QString& typeName, const QString& tag) = 0;

    // The saved location's type text and server name (a fresh default when none is stored).
    struct SavedLocation {
        QString serverType;
        QString serverName;
    };
    virtual SavedLocation savedLocation() = 0;
    // Whether a private server of this name is still stored: a removed one is never connected.
    virtual bool isPrivateServerStored(const QString& name) = 0;
    // Makes Smart Location the selection again, in state and storage.
    virtual void forgetSavedLocation() = 0;

    // Marks in the stored settings that a tunnel was connected at least once.
    virtual void recordSuccessfulConnection() = 0;
    // Fetches the core's automatic location when it is the selected one and the tunnel is up.
    virtual void refreshAutoLocation() = 0;
    // Asks for a desktop notification after `delay`; does not wait for it.
    virtual void scheduleNotification(int id, const QString& title, const QString& body,
                                      std::chrono::seconds delay) = 0;

    // The program's implementation.
    static std::unique_ptr<TunnelServices> fromRegistry();
};
