#pragma once

#include "core/common/state_container.h"

#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QString>

class AppSettingNotifier;
class Theme;

// What the root view makes of the stored settings, rebuilt at every change of the record:
// the current locale code of the translations, the locale of the toolkit, right-to-left
// layout, and the theme mode handed to the theme. Also passes the desktop's brightness
// changes on to the settings holder, which keeps the title bar in step.
class RootViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(RootViewState)

    Q_PROPERTY(QString localeCode READ localeCode NOTIFY rebuilt)
    // "language_COUNTRY" as the toolkit reads it ("fa_IR", "zh_Hans", "en").
    Q_PROPERTY(QString toolkitLocaleName READ toolkitLocaleName NOTIFY rebuilt)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY rebuilt)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY rebuilt)
    // The busy overlay is shown (DialogExtensions::showLoadingDialog / hideLoadingDialog).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    RootViewState(AppSettingNotifier* settings, Theme* theme, QObject* parent = nullptr);

    QString localeCode() const { return m_localeCode; }
    QString toolkitLocaleName() const { return m_toolkitLocaleName; }
    bool rightToLeft() const { return m_rightToLeft; }
    QString themeMode() const { return m_themeMode; }
    bool busy() const;

    // Persian, Arabic, Urdu and Pashto are written right to left.
    static bool isRightToLeft(const QString& localeCode);
    // "light" and "dark" stand; any other text follows the desktop ("system").
    static QString themeModeOf(const QString& storedMode);

signals:
    void rebuilt();
    void busyChanged();

private:
    // Made by the container on first use, over the program's holders.
    explicit RootViewState(QObject* parent = nullptr);
    void rebuild();

    AppSettingNotifier* m_settings;
    Theme* m_theme;
    QString m_localeCode;
    QString m_toolkitLocaleName;
    bool m_rightToLeft = false;
    QString m_themeMode;
};
