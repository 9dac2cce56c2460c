#pragma once

#include "core/common/result.h"

#include <QFuture>
#include <memory>

class SettingServices;

// Signing out of the account: asks the core to sign out the stored e-mail address and, when
// it agrees, keeps the record it answers with and marks the user as signed out. The record
// is kept while the user still counts as signed in, so that keeping it cannot sign this
// device straight back in. On a refusal nothing changes.
namespace SignOut {
QFuture<Result<void>> run(std::shared_ptr<SettingServices> services);
} // namespace SignOut
