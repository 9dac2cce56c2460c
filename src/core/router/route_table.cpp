/*
 * Holds the table of the program's routes and turns a path or a route object into a page to load.
 * Each row joins a path, a name, a presentation, a source of default arguments and a function that
 * maps the arguments record to QML properties. routeForPath() serves callers that know only a path
 * and yields a PageRoute; pageFor() takes such a route, finds its row by name and produces the QML
 * address with its properties. Both throw RouteError when the row or its arguments are missing.
 * The table is built once, on first use, and doesn't change afterwards.
 */
#include "core/router/route_table.h"

#include "core/router/route_callback.h"

namespace RouteTable {

namespace {
// An absent text becomes an invalid QVariant, which QML sees as undefined, so a page can tell it
// from an empty string.
QVariant opt(const OptionalText& v) { return v ? QVariant(*v) : QVariant(); }

// Ignores whatever record it is given, so a plain route opened with a stray record still loads;
// only routes made by withArgs check the type.
QVariantMap noProperties(const RouteArgs&, QObject*) { return {}; }

// The record of type T held by `args`; a route opened with the wrong record or none lacks
// the arguments its page needs.
template <class T>
const T& recordOf(const RouteArgs& args, const char* route)
{
    // The returned reference points into args and is valid only as long as args is.
    if (const T* a = std::get_if<T>(&args))
        return *a;
    throw RouteError(std::string("Missing required arguments for route ") + route);
}

template <class T>
std::function<std::optional<RouteArgs>()> defaultsOf()
{
    // T{} takes the record's own member defaults, so AddEmailArgs starts with AuthFlow::signUp and
    // no password.
    return [] { return std::optional<RouteArgs>(T{}); };
}

std::function<std::optional<RouteArgs>()> noDefaults()
{
    // An empty optional means the route can't be opened from a path. It differs from plain(),
    // whose optional holds a std::monostate: that says no arguments are needed.
    return [] { return std::optional<RouteArgs>(); };
}

RouteDefinition plain(const char* path, const char* name, RoutePresentation presentation = RoutePresentation::page)
{
    return {QString::fromLatin1(path), QString::fromLatin1(name), presentation, false,
            [] { return std::optional<RouteArgs>(RouteArgs{}); }, noProperties, placeholderPage()};
}

template <class T>
RouteDefinition withArgs(const char* path, const char* name, std::function<std::optional<RouteArgs>()> defaults,
                         std::function<QVariantMap(const T&, QObject*)> properties,
                         RoutePresentation presentation = RoutePresentation::page)
{
    // The name is captured as a bare pointer in a function that lives as long as the table, so
    // callers must pass string literals. The properties function is copied in.
    return {QString::fromLatin1(path), QString::fromLatin1(name), presentation, true, std::move(defaults),
            [properties, name](const RouteArgs& args, QObject* owner) {
                // The record's type is checked here, when the page is produced, and not when the
                // PageRoute is created.
                return properties(recordOf<T>(args, name), owner);
            },
            placeholderPage()};
}

// A route whose page is built: its QML file under the module's resource root.
RouteDefinition withPage(RouteDefinition def, const char* qml)
{
    // Replaces the placeholder set by plain() or withArgs(). The path is appended as it stands, so
    // it must be relative and without a leading slash; nothing here checks that the file exists.
    def.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvix/") + QLatin1String(qml));
    return def;
}

// The provider is a static constant of both private server records that have one, so their rows
// share this string instead of converting the enum on each call.
const QString kDigitalOcean = enumName(CloudProvider::digitalOcean);

QList<RouteDefinition> build()
{
    using P = RoutePresentation;
    // Paths and names must each be unique, because lookups return the first match and a second row
    // with the same value would never be found. The names must equal those in page_route.h. In
    // rows with arguments, the map keys are the property names handed to the page; the record's
    // view key isn't among them.
    return {
        withPage(plain("/", "Home"), "features/home/HomeScreen.qml"),
        withPage(plain("/setting", "Setting", P::slideLeftToRight), "features/setting/Setting.qml"),
        withPage(plain("/language", "Language"), "features/language/Language.qml"),
        withPage(withArgs<ReportIssueArgs>("/report-issue", "ReportIssue", defaultsOf<ReportIssueArgs>(),
                                           [](const ReportIssueArgs& a, QObject*) {
                                               return QVariantMap{{"description", opt(a.description)},
                                                                  {"type", opt(a.type)}};
                                           }),
                 "features/report_Issue/ReportIssueScreen.qml"),
        withPage(plain("/download-links", "DownloadLinks"), "features/support/DownloadLinksScreen.qml"),
        withPage(plain("/vpn-setting", "VPNSetting"), "features/setting/VPNSetting.qml"),
        withPage(plain("/account", "Account"), "features/account/AccountScreen.qml"),
        withPage(plain("/delete-account", "DeleteAccount"), "features/account/DeleteAccount.qml"),
        withPage(plain("/logs", "Logs"), "features/logs/LogsScreen.qml"),
        withPage(plain("/support", "Support"), "features/support/SupportScreen.qml"),
        withPage(plain("/follow-us", "FollowUs"), "features/support/FollowUsScreen.qml"),
        withPage(plain("/server-selection", "ServerSelection"),
                 "features/vpn/server_selection/ServerSelectionScreen.qml"),
        withPage(withArgs<AddEmailArgs>("/add-email", "AddEmail", defaultsOf<AddEmailArgs>(),
                               [](const AddEmailArgs& a, QObject*) {
                                   // The enum is handed over by name, so reordering the values of
                                   // AuthFlow doesn't change what the page receives.
                                   return QVariantMap{{"authFlow", enumName(a.authFlow)}, {"password", opt(a.password)}};
                               }), "features/auth/AddEmail.qml"),
        withPage(withArgs<ConfirmEmailArgs>("/confirm-email", "ConfirmEmail", noDefaults(),
                                   [](const ConfirmEmailArgs& a, QObject*) {
                                       return QVariantMap{{"email", a.email},
                                                          {"password", opt(a.password)},
                                                          {"authFlow", enumName(a.authFlow)}};
                                   }), "features/auth/ConfirmEmail.qml"),
        // The page needs only the address and the code.
        withPage(withArgs<CreatePasswordArgs>("/create-password", "CreatePassword", noDefaults(),
                                     [](const CreatePasswordArgs& a, QObject*) {
                                         return QVariantMap{{"email", a.email}, {"code", a.code}};
                                     }), "features/auth/CreatePassword.qml"),
        withPage(plain("/sign-in-email", "SignInEmail"), "features/auth/SignInEmail.qml"),
        withPage(withArgs<SignInPasswordArgs>("/sign-in-password", "SignInPassword", noDefaults(),
                                     [](const SignInPasswordArgs& a, QObject*) {
                                         return QVariantMap{{"email", a.email}, {"fromChangeEmail", a.fromChangeEmail}};
                                     }), "features/auth/SignInPassword.qml"),
        withPage(withArgs<ResetPasswordEmailArgs>("/reset-password-email", "ResetPasswordEmail",
                                         defaultsOf<ResetPasswordEmailArgs>(),
                                         [](const ResetPasswordEmailArgs& a, QObject*) {
                                             return QVariantMap{{"email", opt(a.email)}};
                                         }), "features/auth/ResetPasswordEmail.qml"),
        withPage(withArgs<ResetPasswordArgs>("/reset-password", "ResetPassword", noDefaults(),
                                    [](const ResetPasswordArgs& a, QObject*) {
                                        return QVariantMap{{"email", a.email}, {"code", a.code}};
                                    }), "features/auth/ResetPassword.qml"),
        withPage(withArgs<DeviceLimitReachedArgs>("/device-limit-reached", "DeviceLimitReached", noDefaults(),
                                         [](const DeviceLimitReachedArgs& a, QObject*) {
                                             // QML can't read the fields of a protobuf message, so
                                             // each device becomes a map. The cast of created to
                                             // qint64 gives QVariant one fixed type whatever
                                             // integer type the generated accessor returns.
                                             QVariantList devices;
                                             for (const auto& d : a.devices)
                                                 devices << QVariantMap{{"id", QString::fromStdString(d.id())},
                                                                        {"name", QString::fromStdString(d.name())},
                                                                        {"created", qint64(d.created())}};
                                             return QVariantMap{{"devices", devices}};
                                         }), "features/auth/DeviceLimitReached.qml"),
        withPage(plain("/split-tunneling", "SplitTunneling"), "features/split_tunneling/SplitTunnelingScreen.qml"),
        withPage(plain("/split-tunneling-info", "SplitTunnelingInfo"),
                 "features/split_tunneling/SplitTunnelingInfoScreen.qml"),
        withPage(plain("/apps-split-tunneling", "AppsSplitTunneling"),
                 "features/split_tunneling/AppsSplitTunnelingScreen.qml"),
        withPage(plain("/website-split-tunneling", "WebsiteSplitTunneling"),
                 "features/split_tunneling/WebsiteSplitTunnelingScreen.qml"),
        withPage(plain("/private-server-setup", "PrivateServerSetup"), "features/private_server/PrivateServerSetup.qml"),
        withPage(withArgs<PrivateServerLocationArgs>(
            "/private-server-location", "PrivateServerLocation", noDefaults(),
            [](const PrivateServerLocationArgs& a, QObject* owner) {
                // A new RouteCallback is created each time this runs, with owner as its parent, so
                // it is deleted along with owner. An unset callback still produces an object,
                // whose call() then does nothing. The page finds it as locationSelected, not under
                // the record's field name.
                return QVariantMap{
                    {"location", a.location},
                    {"selectedLocation", a.selectedLocation},
                    {"locationSelected", QVariant::fromValue<QObject*>(new RouteCallback(a.onLocationSelected, owner))},
                    {"provider", kDigitalOcean}};
            },
            RoutePresentation::fullScreenDialog), "features/private_server/PrivateServerLocation.qml"),
        withPage(withArgs<PrivateServerDetailsArgs>("/private-server-details", "PrivateServerDetails", noDefaults(),
                                           [](const PrivateServerDetailsArgs& a, QObject*) {
                                               return QVariantMap{{"accounts", a.accounts},
                                                                  {"provider", kDigitalOcean},
                                                                  {"isPreFilled", a.isPreFilled}};
                                           }), "features/private_server/PrivateServerDetails.qml"),
        withPage(withArgs<PrivateServerDeployArgs>("/private-server-deploy", "PrivateServerDeploy", noDefaults(),
                                          [](const PrivateServerDeployArgs& a, QObject*) {
                                              return QVariantMap{{"serverName", a.serverName}};
                                          }), "features/private_server/PrivateServerDeploy.qml"),
        withPage(plain("/manual-server-setup", "ManuallyServerSetup"), "features/private_server/ManuallyServerSetup.qml"),
        withPage(withArgs<JoinPrivateServerArgs>("/join-private-server", "JoinPrivateServer", defaultsOf<JoinPrivateServerArgs>(),
                                        [](const JoinPrivateServerArgs& a, QObject*) {
                                            QVariantMap data;
                                            if (a.deepLinkData)
                                                for (auto it = a.deepLinkData->cbegin(); it != a.deepLinkData->cend(); ++it)
                                                    data.insert(it.key(), it.value());
                                            // The local map is empty both when there is no deep
                                            // link and when the link has no entries; testing the
                                            // optional keeps the two apart for the page.
                                            return QVariantMap{{"deepLinkData", a.deepLinkData ? QVariant(data) : QVariant()}};
                                        }),
                 "features/private_server/JoinPrivateServer.qml"),
        withPage(plain("/manage-private-server", "ManagePrivateServer"), "features/private_server/ManagePrivateServer.qml"),
        withPage(plain("/add-billing-private-server", "PrivateServerAddBilling"),
                 "features/private_server/PrivateServerAddBilling.qml"),
        withPage(plain("/qr-scanner", "QrCodeScanner"), "features/qr_scanner/QrCodeScannerScreen.qml"),
        withPage(plain("/system-extension-dialog", "MacOSExtensionDialog", RoutePresentation::fullScreenDialog),
                 "features/macos_extension/MacOSExtensionDialog.qml"),
        withPage(plain("/developer-mode", "DeveloperMode"), "features/developer/DeveloperMode.qml"),
        withPage(plain("/appearance", "Appearance"), "features/setting/Appearance.qml"),
        withPage(plain("/smart-routing", "SmartRouting"), "features/setting/SmartRouting.qml"),
        withPage(plain("/intro", "Onboarding"), "features/onboarding/OnboardingScreen.qml"),
    };
}
} // namespace

QUrl placeholderPage() { return QUrl(QStringLiteral("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml")); }

const QList<RouteDefinition>& all()
{
    // A local static is built on the first call, and C++ guarantees that this happens once even
    // across threads. Since the list is const and lives until the program ends, the pointers that
    // byPath() and byName() return into it stay valid.
    static const QList<RouteDefinition> table = build();
    return table;
}

const RouteDefinition* byPath(const QString& path)
{
    // The match is exact and case-sensitive: "/setting" is found, "/setting/" and "/Setting" are
    // not.
    for (const RouteDefinition& r : all())
        if (r.path == path)
            return &r;
    return nullptr;
}

const RouteDefinition* byName(const QString& name)
{
    for (const RouteDefinition& r : all())
        if (r.name == name)
            return &r;
    return nullptr;
}

PageRoute routeForPath(const QString& path)
{
    const RouteDefinition* def = byPath(path);
    if (!def)
        throw RouteError("No route for path " + path.toStdString());
    // Three outcomes: "/" gives a std::monostate, "/add-email" gives a default AddEmailArgs, and
    // "/confirm-email" gives an empty optional and so ends in the error below.
    std::optional<RouteArgs> args = def->defaultArgs();
    if (!args)
        throw RouteError("Missing required arguments for route " + def->name.toStdString());
    return PageRoute(def->name, *args);
}

PageSource pageFor(const PageRoute& route, QObject* owner)
{
    const RouteDefinition* def = byName(route.name());
    if (!def)
        throw RouteError("Unknown route " + route.name().toStdString());
    // Runs before the placeholder check, so a missing or wrong record throws whichever page the
    // row has. The owner is passed on for objects made on the way, such as the RouteCallback.
    QVariantMap properties = def->pageProperties(route.args(), owner);
    if (def->page == placeholderPage())
        return {def->page, QVariantMap{{"routeName", def->name}, {"routeArgs", properties}}};
    return {def->page, properties};
}

} // namespace RouteTable
