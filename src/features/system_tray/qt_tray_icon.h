#pragma once

#include "features/system_tray/tray_icon.h"

#include <QHash>
#include <chrono>
#include <QSet>
#include <QTimer>
#include <optional>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <memory>

class QAction;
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
    // Adds the row at `index`; gives the sub-menu it made, if it is one.
    QMenu* addItem(QMenu* menu, const QList<TrayMenuItem>& rows, qsizetype index);
    // Takes every row out of the menu and deletes it, except the sub-menus in `kept`.
    void clearRows(QMenu* menu, const QSet<QMenu*>& kept);
    // The image of a menu row, read once per file; null when there is no such file.
    QIcon rowIcon(const QString& assetPath);
    // Adds the next rows to the sub-menu being built; puts it in place once it is complete.
    void fillSlice();
    // Gives up the sub-menu being built.
    void dropPending();
    // Deletes a sub-menu taken out of the menu: a large one a little later.
    void retire(QMenu* sub);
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

    // A sub-menu of at least kSlicedFrom rows is built kSliceRows at a time, between frames,
    // away from the menu, and put in place when complete: a new catalogue then reaches the
    // screen without waiting for thousands of menu rows.
    static constexpr qsizetype kSlicedFrom = 1000;
    static constexpr qsizetype kSliceRows = 250;
    // A slice stops early once it has taken this long.
    static constexpr std::chrono::nanoseconds kSliceBudget = std::chrono::milliseconds(2);
    static constexpr std::chrono::milliseconds kRetireAfter{100};
    struct PendingSubMenu {
        TrayMenuItem item;
        QMenu* menu = nullptr;
        // The row of the installed menu it replaces: the sub-menu on show or a hidden stand-in.
        QAction* anchor = nullptr;
        qsizetype next = 0;
    };
    std::optional<PendingSubMenu> m_pending;
    QTimer m_sliceTimer;
};
