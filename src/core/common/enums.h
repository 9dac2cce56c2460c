#pragma once

#include <QString>
#include <optional>

// The program's enumerations. Numeric values are the members' fixed indexes; an index that
// is not listed was retired and is never reused. A member's text form is
// "<Enumeration>.<member>"; stored enumerations are stored by member name alone.

enum class AssetType { svg = 0, png = 1 };
enum class RoutingMode { smart = 0, full = 1 };
enum class NotificationType { main = 1 };
enum class PrivateServerInput { selectAccount = 0, selectProject = 1 };
enum class AuthFlow { resetPassword = 0, oauth = 1, signUp = 2, changeEmail = 4 };
enum class SignUpMethodType { email = 0, google = 1, apple = 2 };
enum class ServerLocationType { autoLocation = 0, privateServer = 1, halvixLocation = 2 };
enum class CloudProvider { googleCloud = 0, digitalOcean = 1 };
enum class SplitTunnelFilterType { packageName = 7 };
enum class SystemExtensionStatus { notInstalled = 0, installed = 1, requiresApproval = 2, activated = 4, error = 7 };

// Member names ("auto" for ServerLocationType::autoLocation, whose name is a C++ keyword).
QString enumName(AssetType v);
QString enumName(RoutingMode v);
QString enumName(NotificationType v);
QString enumName(PrivateServerInput v);
QString enumName(AuthFlow v);
QString enumName(SignUpMethodType v);
QString enumName(ServerLocationType v);
QString enumName(CloudProvider v);
QString enumName(SplitTunnelFilterType v);
QString enumName(SystemExtensionStatus v);

// "<Enumeration>.<member>", e.g. "RoutingMode.full".
template <class E>
QString enumText(E v);

// The member with the given stored name, or none.
std::optional<ServerLocationType> serverLocationTypeFromName(const QString& name);
std::optional<AuthFlow> authFlowFromName(const QString& name);

namespace RoutingModeX {
// The text stored in the settings record: "smart_routing" or "full_tunnel".
QString storedValue(RoutingMode mode);
// The mode of a stored text: smart routing only for exactly "smart_routing", full otherwise.
RoutingMode fromStoredValue(const QString& text);
// The translated label of the mode.
QString label(RoutingMode mode);
} // namespace RoutingModeX
