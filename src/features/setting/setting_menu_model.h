#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <memory>
#include <optional>

class SettingServices;
class AppRouter;

// What the settings menu shows and does: which cards it holds for the user's account state,
// the values beside the language and appearance entries, and each entry's action. One
// lives as long as the menu page.
class SettingMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The e-mail of the home holder's account, under the account entry ("" for none).
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY changed)
    Q_PROPERTY(bool showSignIn READ showSignIn NOTIFY changed)
    Q_PROPERTY(bool showLogout READ showLogout NOTIFY changed)
    // The stored language's own name.
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
    // The translation key of the stored theme: "light", "dark" or "system".
    Q_PROPERTY(QString appearanceKey READ appearanceKey NOTIFY changed)

public:
    // The menu's entries, in the order it shows them.
    enum class Entry { account, signIn, vpnSetting, language, appearance, support, checkForUpdates };
    Q_ENUM(Entry)

    // Over the program's services and router.
    explicit SettingMenuModel(QObject* parent = nullptr);
    SettingMenuModel(std::shared_ptr<SettingServices> services, std::shared_ptr<AppRouter> router,
                     QObject* parent = nullptr);
    ~SettingMenuModel() override;

    QString accountEmail() const;
    bool showSignIn() const;
    bool showLogout() const;
    QString languageName() const;
    QString appearanceKey() const;

    // "light" and "dark" stand; any other stored text reads as "system".
    static QString appearanceModeLabel(const QString& themeMode);

    // A tap on a menu entry.
    void settingMenuTap(Entry entry);
    // The same by the entry's name ("account", "signIn", ...); unknown names do nothing.
    Q_INVOKABLE void tap(const QString& entry);
    Q_INVOKABLE void openDeveloperMode();
    // Asks before signing out; signing out returns to the home screen, a refusal is shown.
    Q_INVOKABLE void askLogout();
    Q_INVOKABLE void openFarwind();
    // Reads the stored account record again (the menu is on top again).
    Q_INVOKABLE void refresh();

    // Signs out at once, as the dialog's button does.

signals:
    void changed();

private:
    bool registeredWithoutPassword() const;
    void navigate(const QString& path);
    void checkForUpdates();

    std::shared_ptr<SettingServices> m_services;
    std::shared_ptr<AppRouter> m_router;
    bool m_hasUser = false;
    bool m_unpassRegistered = false;
};
