#pragma once

#include <QDBusVariant>
#include <QObject>
#include <optional>

// The desktop's light/dark preference: the "color-scheme" setting of the freedesktop
// settings portal, followed as it changes; the application palette when the portal is
// missing or has no preference.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    bool prefersDark() const;
    // The portal's value: 1 prefers dark, 2 prefers light, anything else no preference.
    static std::optional<bool> fromPortalValue(uint value);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readPortal();
    void setPortalPreference(std::optional<bool> dark);
    static bool paletteIsDark();

    std::optional<bool> m_portal;
    bool m_last = false;
};
