#pragma once

#include "core/common/result.h"
#include "halvix/protos/user.pb.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppSettingNotifier;

// What the settings pages reach outside themselves: the settings holder, the stored account
// record and private servers, the home holder's account, the core's sign-out and locale
// calls, the updater, links, and the pieces the developer page needs to wipe the program's
// data and end it. Dialogs and navigation go through the registry's router directly. The
// program's implementation reaches the registered services; tests put a fake in its place.
class SettingServices {
public:
    virtual ~SettingServices() = default;

    virtual AppSettingNotifier* settings() = 0;

    virtual std::optional<UserResponse> storedUser() = 0;
    virtual bool hasPrivateServers() = 0;
    // The e-mail of the home holder's account ("" while it holds none).
    virtual QString accountEmail() = 0;
    // Calls `onChange` in `receiver`'s thread whenever the home holder's account changes.
    virtual QMetaObject::Connection watchAccount(QObject* receiver, std::function<void()> onChange) = 0;

    virtual QFuture<Result<UserResponse>> logout(const QString& email) = 0;
    // Keeps the record the core answered a sign-out with, without signing this device in.
    virtual void keepSignedOutUserData(const UserResponse& user) = 0;
    virtual void clearLogoutData() = 0;
    virtual QFuture<Result<void>> updateLocale(const QString& code) = 0;

    // Throws on failure.
    virtual void checkForUpdates() = 0;
    // Throws when the text is no link that may be opened.
    virtual void openUrl(const QString& url) = 0;

    // The developer page's wipes: the store and the log file are closed before the
    // application directory is deleted.
    virtual QString appDirectory() = 0;
    virtual void closeStore() = 0;
    virtual void closeLogFile() = 0;
    // Ends the program through its one shut-down path (the tunnel is stopped first).
    virtual void exitProgram() = 0;

    // The registered instance when there is one, else the program's services.
    static std::shared_ptr<SettingServices> fromRegistry();
};
