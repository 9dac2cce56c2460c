/*
 * Combines two sources into one dark-or-light answer: a portal value received over the session bus
 * and, while that is empty, the application palette. The constructor takes the palette's answer
 * first, then subscribes to portal changes and starts an asynchronous read. Replies, change
 * signals and palette events all compare the fresh answer with m_last, so changed() is emitted
 * only when the outcome flips.
 */
#include "core/widgets/desktop_color_scheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
uint unwrap(QVariant v)
{
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    // A variant nested inside another can arrive still marshalled, so it is extracted by hand. A
    // value that is no number ends as 0, which counts as no preference.
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        v.value<QDBusArgument>() >> inner;
        v = inner.variant();
    }
    return v.toUInt();
}
} // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent)
    : QObject(parent)
{
    // m_portal is still empty here, so this baseline comes from the palette. If it is dark and the
    // portal then answers 1, nothing is emitted; an answer of 2 emits changed().
    m_last = prefersDark();
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing before the read keeps a change made in between from being missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readPortal();
}

std::optional<bool> DesktopColorScheme::fromPortalValue(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

bool DesktopColorScheme::prefersDark() const { return m_portal.value_or(paletteIsDark()); }

bool DesktopColorScheme::paletteIsDark()
{
    if (!qGuiApp)
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void DesktopColorScheme::readPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QVariant> reply = *w;
        if (reply.isError())
            return; // No portal: the palette decides.
        setPortalPreference(fromPortalValue(unwrap(reply.value())));
    });
}

void DesktopColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kGroup && key == kKey)
        setPortalPreference(fromPortalValue(unwrap(value.variant())));
}

void DesktopColorScheme::setPortalPreference(std::optional<bool> dark)
{
    // An empty value is stored too, which hands the decision back to the palette.
    m_portal = dark;
    const bool now = prefersDark();
    if (now != m_last) {
        m_last = now;
        emit changed();
    }
}

bool DesktopColorScheme::eventFilter(QObject* watched, QEvent* event)
{
    // While the portal has a preference the palette cannot alter the answer, so its changes are
    // ignored.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && !m_portal) {
        const bool now = prefersDark();
        if (now != m_last) {
            m_last = now;
            emit changed();
        }
    }
    return QObject::eventFilter(watched, event);
}
