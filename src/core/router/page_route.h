/*
 * Pairs a route name with an optional arguments record, so that callers open pages through typed
 * constructors while the router handles a single type. The structs in routes only fill in the base
 * class and add no fields, so copying one into a plain PageRoute loses nothing.
 * RouteTable::pageFor later finds the row by name and reads the record, which means the names here
 * must match the table's rows exactly and each struct must carry the record type its row expects.
 */
#pragma once

#include "core/router/route_args.h"

#include <QString>

// A route object: the name of a route of the table and, where the route takes them, its
// arguments record. A route that takes arguments can only be opened from an object, not from a path.
class PageRoute {
public:
    explicit PageRoute(QString name, RouteArgs args = {}) : m_name(std::move(name)), m_args(std::move(args)) {}

    const QString& name() const { return m_name; }
    const RouteArgs& args() const { return m_args; }
    // The record of type T, or nullptr when the route holds another or none.
    template <class T>
    const T* argsAs() const { return std::get_if<T>(&m_args); }

    // Record equality decides here: two PrivateServerLocation routes that differ only in their
    // callback are equal, because that record leaves the callback out.
    bool operator==(const PageRoute& other) const { return m_name == other.m_name && m_args == other.m_args; }

private:
    QString m_name;
    RouteArgs m_args;
};

// One kind of route object per route, named like its page; constructors take the record's
// fields (the view key last).
namespace routes {

// The struct's name doubles as the route name through #Name, so Home becomes "Home". Renaming a
// struct breaks the lookup in RouteTable unless its row is renamed too. The record stays
// std::monostate.
#define HALVIX_PLAIN_ROUTE(Name)                                                                                      \
    struct Name : PageRoute {                                                                                          \
        Name() : PageRoute(QStringLiteral(#Name)) {}                                                                   \
    };

HALVIX_PLAIN_ROUTE(Home)
HALVIX_PLAIN_ROUTE(Setting)
HALVIX_PLAIN_ROUTE(Language)
HALVIX_PLAIN_ROUTE(DownloadLinks)
HALVIX_PLAIN_ROUTE(VPNSetting)
HALVIX_PLAIN_ROUTE(Account)
HALVIX_PLAIN_ROUTE(DeleteAccount)
HALVIX_PLAIN_ROUTE(Logs)
HALVIX_PLAIN_ROUTE(Support)
HALVIX_PLAIN_ROUTE(FollowUs)
HALVIX_PLAIN_ROUTE(ServerSelection)
HALVIX_PLAIN_ROUTE(SignInEmail)
HALVIX_PLAIN_ROUTE(SplitTunneling)
HALVIX_PLAIN_ROUTE(SplitTunnelingInfo)
HALVIX_PLAIN_ROUTE(AppsSplitTunneling)
HALVIX_PLAIN_ROUTE(WebsiteSplitTunneling)
HALVIX_PLAIN_ROUTE(PrivateServerSetup)
HALVIX_PLAIN_ROUTE(ManuallyServerSetup)
HALVIX_PLAIN_ROUTE(ManagePrivateServer)
HALVIX_PLAIN_ROUTE(PrivateServerAddBilling)
HALVIX_PLAIN_ROUTE(QrCodeScanner)
HALVIX_PLAIN_ROUTE(MacOSExtensionDialog)
HALVIX_PLAIN_ROUTE(DeveloperMode)
HALVIX_PLAIN_ROUTE(Appearance)
HALVIX_PLAIN_ROUTE(SmartRouting)
HALVIX_PLAIN_ROUTE(Onboarding)

#undef HALVIX_PLAIN_ROUTE

struct ReportIssue : PageRoute {
    // The braces fill the record in its own field order, key first, although the constructor takes
    // the key last. All three fields have the same type, so a mix-up would still compile.
    explicit ReportIssue(OptionalText description = {}, OptionalText type = {}, OptionalText key = {})
        : PageRoute(QStringLiteral("ReportIssue"), ReportIssueArgs{key, description, type}) {}
};

struct AddEmail : PageRoute {
    // Called without arguments, this equals the route that RouteTable::routeForPath builds for
    // "/add-email": sign-up, no password, no key.
    explicit AddEmail(AuthFlow authFlow = AuthFlow::signUp, OptionalText password = {}, OptionalText key = {})
        : PageRoute(QStringLiteral("AddEmail"), AddEmailArgs{key, authFlow, password}) {}
};

struct ConfirmEmail : PageRoute {
    ConfirmEmail(QString email, OptionalText password, AuthFlow authFlow, OptionalText key = {})
        : PageRoute(QStringLiteral("ConfirmEmail"), ConfirmEmailArgs{key, email, password, authFlow}) {}
};

struct CreatePassword : PageRoute {
    CreatePassword(QString email, AuthFlow authFlow, QString code, OptionalText key = {})
        : PageRoute(QStringLiteral("CreatePassword"), CreatePasswordArgs{key, email, authFlow, code}) {}
};

struct SignInPassword : PageRoute {
    explicit SignInPassword(QString email, bool fromChangeEmail = false, OptionalText key = {})
        : PageRoute(QStringLiteral("SignInPassword"), SignInPasswordArgs{key, email, fromChangeEmail}) {}
};

struct ResetPasswordEmail : PageRoute {
    explicit ResetPasswordEmail(OptionalText email = {}, OptionalText key = {})
        : PageRoute(QStringLiteral("ResetPasswordEmail"), ResetPasswordEmailArgs{key, email}) {}
};

struct ResetPassword : PageRoute {
    // Address and code are both plain strings, and only the code is redacted in toString(), so
    // swapping them would also print the code.
    ResetPassword(QString email, QString code, OptionalText key = {})
        : PageRoute(QStringLiteral("ResetPassword"), ResetPasswordArgs{key, email, code}) {}
};

struct DeviceLimitReached : PageRoute {
    explicit DeviceLimitReached(QList<UserResponse::Device> devices, OptionalText key = {})
        : PageRoute(QStringLiteral("DeviceLimitReached"), DeviceLimitReachedArgs{key, devices}) {}
};

struct PrivateServerLocation : PageRoute {
    // The provider is not a parameter: it is a static constant of the record and takes no part in
    // the brace list.
    PrivateServerLocation(QStringList location, QString selectedLocation,
                          std::function<void(const QString&)> onLocationSelected, OptionalText key = {})
        : PageRoute(QStringLiteral("PrivateServerLocation"),
                    PrivateServerLocationArgs{key, location, selectedLocation, std::move(onLocationSelected)}) {}
};

struct PrivateServerDetails : PageRoute {
    explicit PrivateServerDetails(QStringList accounts, bool isPreFilled = false, OptionalText key = {})
        : PageRoute(QStringLiteral("PrivateServerDetails"), PrivateServerDetailsArgs{key, accounts, isPreFilled}) {}
};

struct PrivateServerDeploy : PageRoute {
    explicit PrivateServerDeploy(QString serverName, OptionalText key = {})
        : PageRoute(QStringLiteral("PrivateServerDeploy"), PrivateServerDeployArgs{key, serverName}) {}
};

struct JoinPrivateServer : PageRoute {
    // No data and an empty map are different values: they compare unequal, and the page gets an
    // invalid QVariant for the first and an empty map for the second.
    explicit JoinPrivateServer(std::optional<DeepLinkData> deepLinkData = {}, OptionalText key = {})
        : PageRoute(QStringLiteral("JoinPrivateServer"), JoinPrivateServerArgs{key, deepLinkData}) {}
};

} // namespace routes
