#pragma once

#include "features/system_tray/tray_icon.h"

#include <QHash>
#include <QSet>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// The tray icon of Qt: a StatusNotifierItem where the desktop runs a status-notifier host,
// an XEmbed icon where it offers an X11 system tray.
class QtTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    explicit QtTrayIcon(QObject* parent = nullptr);
    ~QtTrayIcon() override;

    void setUp() override;
    void setMenu(const QList<TrayMenuItem>& items) override;
    void setIcon(const QString& assetPath) override;
    void setToolTip(const QString& text) override;
    void popUpMenu() override;
    void destroy() override;

    // The installed menu; for tests.
    QMenu* menu() const { return m_menu.get(); }
    // Where the panel shows the icon (empty where the panel does not say).
    QRect iconGeometry() const;

private:
    void fill(QMenu* menu, const QList<TrayMenuItem>& items);
    // Adds one row; gives the sub-menu it made, if it is one.
    QMenu* addItem(QMenu* menu, const TrayMenuItem& item);
    // Takes every row out of the menu and deletes it, except the sub-menus in `kept`.
    void clearRows(QMenu* menu, const QSet<QMenu*>& kept);
    // The image of a menu row, read once per file; null when there is no such file.
    QIcon rowIcon(const QString& assetPath);
    QSystemTrayIcon* icon() const;

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    // Images already read, by asset path: each is decoded once and its pixmaps cached once.
    QHash<QString, QIcon> m_icons;
    QString m_iconPath;
    // The installed menu's sub-menus with the rows each was filled from, by key.
    struct SubMenu {
        QMenu* menu;
        QList<TrayMenuItem> items;
    };
    QHash<QString, SubMenu> m_subMenus;
};
