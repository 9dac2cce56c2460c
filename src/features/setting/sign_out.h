#pragma once

#include <QFuture>
#include <memory>

class AppRouter;
class SettingServices;

// Signing out of the account, the same from the settings menu and the account screen: under
// the busy overlay the core signs out the stored e-mail address; when it agrees the user is
// marked signed out, the record it answers with is kept (without signing this device back
// in) and the router returns to the home screen. A refusal is logged and shown in an error
// snack bar, and nothing changes. The future tells whether the sign-out went through.
namespace SignOut {
QFuture<bool> run(std::shared_ptr<SettingServices> services, std::shared_ptr<AppRouter> router);
} // namespace SignOut
