/*
 * Maps the program's enumerations to text and, for some, back again. The enumName() overloads are
 * the base: enumText() puts the type's name in front of their result, and the two lookup functions
 * compare against it, so a changed name affects all of them. Routing modes also have separate
 * stored texts, which double as translation keys. A new enumeration needs an enumName() overload,
 * a type name and an instantiation here before enumText() works for it.
 */
#include "core/common/enums.h"

#include "core/localization/i18n.h"

// With two members, one test is enough; a third member would be reported as "png" until this is
// changed.
QString enumName(AssetType v) { return v == AssetType::svg ? QStringLiteral("svg") : QStringLiteral("png"); }
QString enumName(RoutingMode v) { return v == RoutingMode::smart ? QStringLiteral("smart") : QStringLiteral("full"); }
// The enumeration has a single member, so the argument is not looked at.
QString enumName(NotificationType) { return QStringLiteral("main"); }
QString enumName(PrivateServerInput v)
{
    return v == PrivateServerInput::selectAccount ? QStringLiteral("selectAccount") : QStringLiteral("selectProject");
}
// The switch has no default, which lets compilers that check for it warn about an unhandled
// member. A number outside the enumeration falls through to the empty string.
QString enumName(AuthFlow v)
{
    switch (v) {
    case AuthFlow::resetPassword: return QStringLiteral("resetPassword");
    case AuthFlow::oauth: return QStringLiteral("oauth");
    case AuthFlow::signUp: return QStringLiteral("signUp");
    case AuthFlow::changeEmail: return QStringLiteral("changeEmail");
    }
    return {};
}
QString enumName(SignUpMethodType v)
{
    switch (v) {
    case SignUpMethodType::email: return QStringLiteral("email");
    case SignUpMethodType::google: return QStringLiteral("google");
    case SignUpMethodType::apple: return QStringLiteral("apple");
    }
    return {};
}
QString enumName(ServerLocationType v)
{
    switch (v) {
    // The text differs from the C++ member name, so serverLocationTypeFromName() accepts "auto"
    // but not "autoLocation".
    case ServerLocationType::autoLocation: return QStringLiteral("auto");
    case ServerLocationType::privateServer: return QStringLiteral("privateServer");
    case ServerLocationType::halvixLocation: return QStringLiteral("halvixLocation");
    }
    return {};
}
QString enumName(CloudProvider v)
{
    return v == CloudProvider::googleCloud ? QStringLiteral("googleCloud") : QStringLiteral("digitalOcean");
}
QString enumName(SplitTunnelFilterType) { return QStringLiteral("packageName"); }
QString enumName(SystemExtensionStatus v)
{
    switch (v) {
    case SystemExtensionStatus::notInstalled: return QStringLiteral("notInstalled");
    case SystemExtensionStatus::installed: return QStringLiteral("installed");
    case SystemExtensionStatus::requiresApproval: return QStringLiteral("requiresApproval");
    case SystemExtensionStatus::activated: return QStringLiteral("activated");
    case SystemExtensionStatus::error: return QStringLiteral("error");
    }
    return {};
}

namespace {
// Declared without a body on purpose of the specialisations below: an enumeration that has none
// cannot be used with enumText().
template <class E> constexpr const char* enumTypeName();
template <> constexpr const char* enumTypeName<AssetType>() { return "AssetType"; }
template <> constexpr const char* enumTypeName<RoutingMode>() { return "RoutingMode"; }
template <> constexpr const char* enumTypeName<NotificationType>() { return "NotificationType"; }
template <> constexpr const char* enumTypeName<PrivateServerInput>() { return "PrivateServerInput"; }
template <> constexpr const char* enumTypeName<AuthFlow>() { return "AuthFlow"; }
template <> constexpr const char* enumTypeName<SignUpMethodType>() { return "SignUpMethodType"; }
template <> constexpr const char* enumTypeName<ServerLocationType>() { return "ServerLocationType"; }
template <> constexpr const char* enumTypeName<CloudProvider>() { return "CloudProvider"; }
template <> constexpr const char* enumTypeName<SplitTunnelFilterType>() { return "SplitTunnelFilterType"; }
template <> constexpr const char* enumTypeName<SystemExtensionStatus>() { return "SystemExtensionStatus"; }
} // namespace

// Joins the two names with a dot: ServerLocationType::autoLocation gives
// "ServerLocationType.auto".
template <class E>
QString enumText(E v)
{
    return QLatin1String(enumTypeName<E>()) + QLatin1Char('.') + enumName(v);
}

// The header only declares the template, so other source files link against these instantiations;
// leaving one out gives an unresolved symbol for that type.
template QString enumText(AssetType);
template QString enumText(RoutingMode);
template QString enumText(NotificationType);
template QString enumText(PrivateServerInput);
template QString enumText(AuthFlow);
template QString enumText(SignUpMethodType);
template QString enumText(ServerLocationType);
template QString enumText(CloudProvider);
template QString enumText(SplitTunnelFilterType);
template QString enumText(SystemExtensionStatus);

// Compares with the enumName() texts exactly, case included. A member missing from this list can
// still be written as text but is not found when read back.
std::optional<ServerLocationType> serverLocationTypeFromName(const QString& name)
{
    for (auto v : {ServerLocationType::autoLocation, ServerLocationType::privateServer, ServerLocationType::halvixLocation})
        if (enumName(v) == name)
            return v;
    return std::nullopt;
}

// As above, the list must name each member; an unknown or empty text gives no value rather than a
// default.
std::optional<AuthFlow> authFlowFromName(const QString& name)
{
    for (auto v : {AuthFlow::resetPassword, AuthFlow::oauth, AuthFlow::signUp, AuthFlow::changeEmail})
        if (enumName(v) == name)
            return v;
    return std::nullopt;
}

namespace RoutingModeX {
// These texts are not the enumName() ones: RoutingMode::smart is "smart" there and "smart_routing"
// here, and the two cannot be interchanged.
QString storedValue(RoutingMode mode)
{
    return mode == RoutingMode::full ? QStringLiteral("full_tunnel") : QStringLiteral("smart_routing");
}
RoutingMode fromStoredValue(const QString& text)
{
    // Even the member name "smart" gives full here, as do empty text and different capitals.
    // Changing the stored text for smart would therefore turn existing smart settings into full.
    return text == QLatin1String("smart_routing") ? RoutingMode::smart : RoutingMode::full;
}
// The stored text is also the translation key, so the two must change together.
QString label(RoutingMode mode) { return i18n(storedValue(mode)); }
} // namespace RoutingModeX
