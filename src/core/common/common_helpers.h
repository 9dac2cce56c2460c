#pragma once

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

// The parts of a private server that go into its invitation link.
struct ShareableServer {
    QString externalIp;
    QString port;
    QString serverName;
};

namespace CommonHelpers {

// The characters a generated password is drawn from.
inline constexpr char kPasswordAlphabet[] =
    "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz0123456789!@#$%^&*()-=+{};:,<.>/?";

// 8 characters, each drawn uniformly from kPasswordAlphabet by the system's
// cryptographically secure generator.
QString generatePassword();

// The invitation link for a private server: https://<web host>/private-server with ip,
// port, token, name, exp and alias, every value percent-encoded. `invitationToken` is the
// signed token the core issued for the alias; `claims` are its decoded claims ("exp" as
// text, "null" when absent; "sub" as alias, a bare `alias` when absent).
QString privateAccessLink(const ShareableServer& server, const QString& invitationToken, const QJsonObject& claims);

// Shares "<join_my_private_server> <link>" through the share service.
void sharePrivateAccessKey(const ShareableServer& server, const QString& invitationToken, const QJsonObject& claims);

// The clipboard's plain text, "" when it holds none.
QString pasteFromClipboard();

// Takes the input focus from whatever holds it, which also closes an on-screen keyboard.
void hideKeyboard();

// "<version> (<build number>)".
QString resolveAppVersionLabel();

// The design size every screen is laid out for.
inline constexpr QSizeF kDesignSize{390, 800};
// `x` scaled as a font size for a window of `windowSize`, but never above `x`.
double spCap(double x, const QSizeF& windowSize);
// `x` scaled by the window's height, but never above `x`.
double hCap(double x, const QSizeF& windowSize);
// The same for the program's window (the design size while there is none).
double spCap(double x);
double hCap(double x);

// One platform integration to set up before start-up.
struct PlatformIntegration {
    QString name;
    std::function<void()> registerIt;
};
// Registered in this order: deep links, device info, notifications, package info, app
// directories, sharing, key-value preferences, URL launcher.
std::vector<PlatformIntegration> platformIntegrations();
// Registers each in order; a failure prints a line naming the integration and the error
// to the console, and the next one is registered. Returns the names that failed.
QStringList registerPlatformIntegrations(const std::vector<PlatformIntegration>& integrations = platformIntegrations());

} // namespace CommonHelpers

// The helpers QML needs, as the singleton `Helpers`.
class CommonHelpersQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Helpers)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString generatePassword() const { return CommonHelpers::generatePassword(); }
    Q_INVOKABLE QString pasteFromClipboard() const { return CommonHelpers::pasteFromClipboard(); }
    Q_INVOKABLE void hideKeyboard() const { CommonHelpers::hideKeyboard(); }
    Q_INVOKABLE QString appVersionLabel() const { return CommonHelpers::resolveAppVersionLabel(); }
    Q_INVOKABLE double spCap(double x) const { return CommonHelpers::spCap(x); }
    Q_INVOKABLE double hCap(double x) const { return CommonHelpers::hCap(x); }
};
