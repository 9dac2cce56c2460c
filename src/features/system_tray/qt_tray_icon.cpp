#include "features/system_tray/qt_tray_icon.h"

#include "core/common/app_assets.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSet>
#include <algorithm>
#include <QSystemTrayIcon>

namespace {
// Menu labels are plain text; a lone "&" would otherwise mark a shortcut.
QString menuText(QString label) { return label.replace(u'&', QStringLiteral("&&")); }

// The file of an image path given as "assets/images/..." or relative to the asset directory.
QString assetFile(const QString& assetPath)
{
    const QLatin1String prefix("assets/");
    return AppAssets::path(assetPath.startsWith(prefix) ? assetPath.mid(prefix.size()) : assetPath);
}

// Whether two lists of rows would fill a menu the same way.
bool sameRows(const QList<TrayMenuItem>& a, const QList<TrayMenuItem>& b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const TrayMenuItem& x = a[i];
        const TrayMenuItem& y = b[i];
        if (x.key != y.key || x.label != y.label || x.kind != y.kind || x.disabled != y.disabled
            || x.checked != y.checked || x.iconPath != y.iconPath || x.action != y.action || x.location != y.location
            || !sameRows(x.subMenu, y.subMenu))
            return false;
    }
    return true;
}

QIcon loadIcon(const QString& assetPath)
{
    const QString file = assetFile(assetPath);
    if (!QFileInfo(file).isFile())
        throw TrayPlatformError("icon image not found: " + assetPath.toStdString());
    QIcon icon(file);
    if (icon.isNull())
        throw TrayPlatformError("icon image cannot be read: " + assetPath.toStdString());
    return icon;
}
} // namespace

QtTrayIcon::QtTrayIcon(QObject* parent)
    : TrayIcon(parent)
{
    // The icon and the menu are widgets: they must go while the application object exists,
    // and the state holders outlive it.
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &QtTrayIcon::fillSlice);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        dropPending();
        m_subMenus.clear();
        m_menu.reset();
        m_icon.reset();
        m_iconPath.clear();
    });
}

QtTrayIcon::~QtTrayIcon()
{
    if (!QCoreApplication::instance()) {
        // Too late to delete widgets; the process is ending anyway.
        (void)m_icon.release();
        (void)m_menu.release();
    }
}

void QtTrayIcon::setUp()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw TrayUnavailable("no system tray is available on this desktop");
    m_icon = std::make_unique<QSystemTrayIcon>();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit leftButtonPressed();
        else if (reason == QSystemTrayIcon::Context)
            emit rightButtonPressed();
    });
}

QSystemTrayIcon* QtTrayIcon::icon() const
{
    if (!m_icon)
        throw TrayUnavailable("the tray icon is not set up");
    return m_icon.get();
}

QIcon QtTrayIcon::rowIcon(const QString& assetPath)
{
    auto it = m_icons.constFind(assetPath);
    if (it == m_icons.cend()) {
        const QString file = assetFile(assetPath);
        it = m_icons.insert(assetPath, QFileInfo(file).isFile() ? QIcon(file) : QIcon());
    }
    return *it;
}

void QtTrayIcon::fill(QMenu* menu, const QList<TrayMenuItem>& items)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        addItem(menu, items, i);
}

QMenu* QtTrayIcon::addItem(QMenu* menu, const QList<TrayMenuItem>& rows, qsizetype index)
{
    const TrayMenuItem& item = rows[index];
    if (item.kind == TrayMenuItem::Kind::separator) {
        menu->addSeparator();
        return nullptr;
    }
    if (item.kind == TrayMenuItem::Kind::subMenu) {
        // Filled before it joins the menu: the desktop's copy then takes all rows at once
        // instead of being told of each one.
        auto* sub = new QMenu(menuText(item.label), menu);
        sub->setObjectName(item.key);
        sub->menuAction()->setObjectName(item.key);
        sub->setEnabled(!item.disabled);
        fill(sub, item.subMenu);
        menu->addMenu(sub);
        return sub;
    }
    QAction* action = menu->addAction(menuText(item.label));
    action->setObjectName(item.key);
    action->setEnabled(!item.disabled);
    if (item.kind == TrayMenuItem::Kind::checkBox) {
        action->setCheckable(true);
        action->setChecked(item.checked);
    }
    if (!item.iconPath.isEmpty()) {
        if (const QIcon image = rowIcon(item.iconPath); !image.isNull())
            action->setIcon(image);
    }
    // The click finds its row in the shared list: thousands of rows are not copied one by one.
    connect(action, &QAction::triggered, this, [this, action, rows, index] {
        const TrayMenuItem& chosen = rows[index];
        // A check mark shows the state, not the click: the state's change, if any,
        // comes back through a rebuilt menu.
        if (chosen.kind == TrayMenuItem::Kind::checkBox)
            action->setChecked(chosen.checked);
        emit itemChosen(chosen);
    });
    return nullptr;
}

void QtTrayIcon::setMenu(const QList<TrayMenuItem>& items)
{
    QSystemTrayIcon* tray = icon();
    // One menu for the icon's life, its rows replaced: a menu deleted whole leaves the rows of
    // the desktop's copy behind (with their images), so every rebuild would grow the process.
    if (!m_menu)
        m_menu = std::make_unique<QMenu>();
    QMenu* menu = m_menu.get();
    // A sub-menu whose rows are unchanged (the locations, on a status change) stays as it is.
    // A large one with new rows is built in slices between frames while the one it replaces
    // stays on show.
    QHash<QString, SubMenu> previous = std::exchange(m_subMenus, {});
    QSet<QMenu*> kept;
    bool stillPending = false;
    for (const TrayMenuItem& item : items) {
        if (item.kind != TrayMenuItem::Kind::subMenu)
            continue;
        const auto it = previous.constFind(item.key);
        if (it != previous.cend() && sameRows(it->items, item.subMenu)) {
            kept.insert(it->menu);
            continue;
        }
        if (item.subMenu.size() < kSlicedFrom)
            continue;
        if (!m_pending || m_pending->item.key != item.key || !sameRows(m_pending->item.subMenu, item.subMenu)) {
            dropPending();
            m_pending = PendingSubMenu{item, new QMenu(menuText(item.label), menu)};
        }
        m_pending->item.label = item.label;
        m_pending->item.disabled = item.disabled;
        stillPending = true;
        if (it != previous.cend())
            kept.insert(it->menu);
    }
    if (!stillPending)
        dropPending();
    clearRows(menu, kept);
    for (const TrayMenuItem& item : items) {
        const auto it = previous.constFind(item.key);
        const bool pending = m_pending && m_pending->item.key == item.key;
        if (item.kind == TrayMenuItem::Kind::subMenu && it != previous.cend() && kept.contains(it->menu)) {
            QMenu* sub = it->menu;
            sub->setTitle(menuText(item.label));
            sub->setEnabled(!item.disabled);
            menu->addMenu(sub);
            // While its replacement is being built it still holds the rows it was filled from.
            m_subMenus.insert(item.key, {sub, pending ? it->items : item.subMenu});
            if (pending)
                m_pending->anchor = sub->menuAction();
            continue;
        }
        if (pending) {
            // Holds the sub-menu's place until it is ready.
            QAction* place = menu->addAction(QString());
            place->setVisible(false);
            m_pending->anchor = place;
            continue;
        }
        if (QMenu* sub = addItem(menu, items, qsizetype(&item - items.constData())))
            m_subMenus.insert(item.key, {sub, item.subMenu});
    }
    tray->setContextMenu(menu);
    if (m_pending)
        m_sliceTimer.start();
}

void QtTrayIcon::fillSlice()
{
    if (!m_pending || !m_menu)
        return;
    PendingSubMenu& p = *m_pending;
    // Rows until the slice's time is used up, so that no frame waits long for the menu.
    QElapsedTimer spent;
    spent.start();
    const qsizetype end = std::min(p.next + kSliceRows, p.item.subMenu.size());
    while (p.next < end) {
        addItem(p.menu, p.item.subMenu, p.next++);
        if (p.next % 16 == 0 && spent.nsecsElapsed() >= kSliceBudget.count())
            break;
    }
    if (p.next < p.item.subMenu.size()) {
        m_sliceTimer.start();
        return;
    }
    // Complete: it takes the place of what stood for it, in one step for the desktop.
    QMenu* sub = p.menu;
    sub->setObjectName(p.item.key);
    sub->menuAction()->setObjectName(p.item.key);
    sub->setTitle(menuText(p.item.label));
    sub->setEnabled(!p.item.disabled);
    QAction* anchor = p.anchor;
    m_menu->insertMenu(anchor, sub);
    m_menu->removeAction(anchor);
    const auto shown = m_subMenus.find(p.item.key);
    if (shown != m_subMenus.end() && shown->menu->menuAction() == anchor)
        retire(shown->menu);
    else
        delete anchor;
    m_subMenus.insert(p.item.key, {sub, p.item.subMenu});
    m_pending.reset();
}

void QtTrayIcon::retire(QMenu* sub)
{
    // Deleting a sub-menu of thousands of rows takes a while: it goes once the frames that
    // show the new menu are out, nameless meanwhile so that nothing finds it.
    sub->setObjectName(QString());
    sub->menuAction()->setObjectName(QString());
    if (sub->actions().size() < kSlicedFrom) {
        delete sub;
        return;
    }
    QTimer::singleShot(kRetireAfter, sub, [sub] { delete sub; });
}

void QtTrayIcon::dropPending()
{
    m_sliceTimer.stop();
    if (m_pending)
        retire(m_pending->menu);
    m_pending.reset();
}

void QtTrayIcon::clearRows(QMenu* menu, const QSet<QMenu*>& kept)
{
    // Row by row, so that each row's desktop-side copy goes with it. A sub-menu that is not
    // kept is taken out and deleted whole: taking out its rows one by one would tell the
    // desktop of each, which costs far more than the little its copy leaves behind.
    const QList<QAction*> actions = menu->actions();
    for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
        QAction* action = *it;
        menu->removeAction(action);
        if (QMenu* sub = action->menu()) {
            if (!kept.contains(sub) && sub->parent() == menu)
                retire(sub);
        } else if (action->parent() == menu) {
            delete action;
        }
    }
}

void QtTrayIcon::setIcon(const QString& assetPath)
{
    QSystemTrayIcon* tray = icon();
    // The same image again is left as it is: a new icon each time would fill the pixmap cache.
    if (assetPath != m_iconPath) {
        auto it = m_icons.constFind(assetPath);
        if (it == m_icons.cend() || it->isNull())
            it = m_icons.insert(assetPath, loadIcon(assetPath));
        tray->setIcon(*it);
        m_iconPath = assetPath;
    }
    if (!tray->isVisible())
        tray->show();
}

QRect QtTrayIcon::iconGeometry() const { return m_icon ? m_icon->geometry() : QRect(); }

void QtTrayIcon::setToolTip(const QString& text) { icon()->setToolTip(text); }

void QtTrayIcon::popUpMenu()
{
    // An XEmbed tray has already shown the menu by the time the press is reported.
    if (m_menu && !m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}

void QtTrayIcon::destroy()
{
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_iconPath.clear();
}
