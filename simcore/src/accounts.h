#pragma once

#include <string>

// Accounts of the simulated service, kept in "simcore/accounts.json" under the data directory.
// Passwords and e-mailed codes are kept only as salted hashes. A code is "e-mailed" by
// appending "<address> <code>" to "simcore/mailbox.txt" there, where a person or a test reads
// it. Every function returns the text the C function answers: "ok", the base64 text of an
// encoded account record, or {"error": "..."}.
namespace sim::accounts {

std::string getUserData();
std::string fetchUserData();
std::string login(const std::string& email, const std::string& password);
std::string signup(const std::string& email, const std::string& password);
std::string logout(const std::string& email);
std::string startRecoveryByEmail(const std::string& email);
std::string validateRecoveryCode(const std::string& email, const std::string& code);
std::string completeRecoveryByEmail(const std::string& email, const std::string& newPassword, const std::string& code);
std::string removeDevice(const std::string& deviceId);
std::string startChangeEmail(const std::string& newEmail, const std::string& password);
std::string completeChangeEmail(const std::string& newEmail, const std::string& password, const std::string& code);
std::string deleteAccount(const std::string& email, const std::string& password);
// Signs in the account of an address an identity provider vouched for, making it on first
// use (it has no password of its own then).
std::string signInWithProvider(const std::string& email);

// The number of devices an account may have signed in at once.
inline constexpr std::size_t kDeviceLimit = 3;

} // namespace sim::accounts
