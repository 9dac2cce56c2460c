/*
 * Gathers helpers for passwords, invitation links, the clipboard, focus, scaling and start-up
 * registration. An invitation link is assembled from server data and token claims, with each value
 * percent-encoded, and then handed to the share service. The scaling functions without a size
 * argument take the program window's size and pass it to the versions that do the arithmetic.
 * Start-up registration installs the desktop share service and URL launcher, and one failing entry
 * does not stop the rest.
 */
#include "core/common/common_helpers.h"

#include "core/common/app_secrets.h"
#include "core/desktop/desktop_window.h"
#include "core/desktop/share_service.h"
#include "core/localization/i18n.h"
#include "core/utils/url_launcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QJsonValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QUrl>
#include <QtDebug>

namespace CommonHelpers {

QString generatePassword()
{
    // The array's closing NUL is not a password character, so it is left out of the count;
    // bounded(size) then gives indexes 0 to size - 1.
    constexpr quint32 size = sizeof(kPasswordAlphabet) - 1;
    QString password;
    for (int i = 0; i < 8; ++i)
        password.append(QLatin1Char(kPasswordAlphabet[QRandomGenerator::system()->bounded(size)]));
    return password;
}

namespace {
// Gives the link text for a claim; null, missing, array and object values all become "null".
QString claimText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        const auto whole = static_cast<qint64>(d);
        // Whole numbers are printed as integers because the default format for doubles keeps six
        // digits: 1735689600 would become "1.73569e+09". A value such as 1.5 fails the round trip
        // and keeps its fraction.
        return static_cast<double>(whole) == d ? QString::number(whole) : QString::number(d);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("null");
    }
}

// Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing. A name such as
// "A&B" becomes "A%26B" and cannot split the query.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }
} // namespace

QString privateAccessLink(const ShareableServer& server, const QString& invitationToken, const QJsonObject& claims)
{
    QStringList query{
        QStringLiteral("ip=") + encoded(server.externalIp),
        QStringLiteral("port=") + encoded(server.port),
        QStringLiteral("token=") + encoded(invitationToken),
        QStringLiteral("name=") + encoded(server.serverName),
        QStringLiteral("exp=") + encoded(claimText(claims.value(QStringLiteral("exp")))),
    };
    // A missing or null "sub" gives the bare word, while an empty string gives "alias=".
    const QJsonValue sub = claims.value(QStringLiteral("sub"));
    query.append(sub.isUndefined() || sub.isNull() ? QStringLiteral("alias")
                                                   : QStringLiteral("alias=") + encoded(claimText(sub)));
    return QStringLiteral("https://") + AppSecrets::webHost() + QStringLiteral("/private-server?")
        + query.join(QLatin1Char('&'));
}

void sharePrivateAccessKey(const ShareableServer& server, const QString& invitationToken, const QJsonObject& claims)
{
    shareService().shareText(i18n(QStringLiteral("join_my_private_server")) + QLatin1Char(' ')
                             + privateAccessLink(server, invitationToken, claims));
}

QString pasteFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard pointer is checked first, so without a clipboard the result is an empty string
    // too.
    return clipboard ? clipboard->text() : QString();
}

void hideKeyboard()
{
    if (auto* window = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow())) {
        // The content item is the fallback holder of focus, so it is not cleared when it already
        // has it.
        if (QQuickItem* focused = window->activeFocusItem(); focused && focused != window->contentItem())
            focused->setFocus(false);
        window->contentItem()->forceActiveFocus();
    }
    // Asked even when no Quick window has the focus.
    if (QInputMethod* input = QGuiApplication::inputMethod())
        input->hide();
}

QString resolveAppVersionLabel()
{
    return QStringLiteral(HALVIX_VERSION " (" HALVIX_BUILD_NUMBER ")");
}

double spCap(double x, const QSizeF& windowSize)
{
    // The tighter dimension decides: a 195 by 800 window gives min(0.5, 1), so 20 becomes 10. At
    // 780 by 1600 the scale is 2, but the result stays 20.
    const double scale = std::min(windowSize.width() / kDesignSize.width(), windowSize.height() / kDesignSize.height());
    return std::min(x, x * scale);
}

double hCap(double x, const QSizeF& windowSize)
{
    // Width plays no part: at a height of 400, 20 becomes 10.
    return std::min(x, x * windowSize.height() / kDesignSize.height());
}

namespace {
QSizeF windowSize()
{
    const QQuickWindow* window = DesktopWindow::instance().window();
    // A window not yet laid out may have zero width or height, which would scale everything to
    // nothing; the design size gives a scale of 1 instead.
    return window && window->width() > 0 && window->height() > 0 ? QSizeF(window->size()) : kDesignSize;
}
} // namespace

double spCap(double x) { return spCap(x, windowSize()); }
double hCap(double x) { return hCap(x, windowSize()); }

// Building the list installs nothing; the functions take effect when
// registerPlatformIntegrations() calls them. Entries with an empty body succeed without doing
// anything but keep their place in the order.
std::vector<PlatformIntegration> platformIntegrations()
{
    // Links reach the program through its single-instance socket, device and package
    // information are read when asked for, notifications are set up during start-up, the
    // directories are XDG's and preferences live in the store; only the share sheet and the
    // URL launcher have a desktop implementation to put in place.
    return {
        {QStringLiteral("deep links"), [] {}},
        {QStringLiteral("device information"), [] {}},
        {QStringLiteral("desktop notifications"), [] {}},
        {QStringLiteral("package information"), [] {}},
        {QStringLiteral("application directories"), [] {}},
        {QStringLiteral("share sheet"), [] { setShareService(std::make_shared<DesktopShareService>()); }},
        {QStringLiteral("key-value preferences"), [] {}},
        {QStringLiteral("URL launcher"), [] { setUrlLauncher(std::make_shared<DesktopUrlLauncher>()); }},
    };
}

QStringList registerPlatformIntegrations(const std::vector<PlatformIntegration>& integrations)
{
    QStringList failed;
    for (const PlatformIntegration& integration : integrations) {
        // Each entry has its own try block, so an exception costs only that integration. The
        // second handler catches thrown objects not derived from std::exception.
        try {
            integration.registerIt();
        } catch (const std::exception& e) {
            qWarning().noquote() << "Could not register the" << integration.name << "integration:" << e.what();
            failed.append(integration.name);
        } catch (...) {
            qWarning().noquote() << "Could not register the" << integration.name << "integration: unknown error";
            failed.append(integration.name);
        }
    }
    return failed;
}

} // namespace CommonHelpers
