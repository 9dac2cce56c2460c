#include "features/system_tray/qt_tray_icon.h"

#include "core/common/app_assets.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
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
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_menu.reset();
        m_icon.reset();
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

void QtTrayIcon::fill(QMenu* menu, const QList<TrayMenuItem>& items)
{
    for (const TrayMenuItem& item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        if (item.kind == TrayMenuItem::Kind::subMenu) {
            QMenu* sub = menu->addMenu(menuText(item.label));
            sub->setObjectName(item.key);
            sub->menuAction()->setObjectName(item.key);
            sub->setEnabled(!item.disabled);
            fill(sub, item.subMenu);
            continue;
        }
        QAction* action = menu->addAction(menuText(item.label));
        action->setObjectName(item.key);
        action->setEnabled(!item.disabled);
        if (item.kind == TrayMenuItem::Kind::checkBox) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        if (!item.iconPath.isEmpty()) {
            const QString file = assetFile(item.iconPath);
            if (QFileInfo(file).isFile())
                action->setIcon(QIcon(file));
        }
        connect(action, &QAction::triggered, this, [this, action, item] {
            // A check mark shows the state, not the click: the state's change, if any,
            // comes back through a rebuilt menu.
            if (item.kind == TrayMenuItem::Kind::checkBox)
                action->setChecked(item.checked);
            emit itemChosen(item);
        });
    }
}

void QtTrayIcon::setMenu(const QList<TrayMenuItem>& items)
{
    QSystemTrayIcon* tray = icon();
    auto menu = std::make_unique<QMenu>();
    fill(menu.get(), items);
    tray->setContextMenu(menu.get());
    // The old menu goes only after the icon lets go of it.
    m_menu = std::move(menu);
}

void QtTrayIcon::setIcon(const QString& assetPath)
{
    QSystemTrayIcon* tray = icon();
    tray->setIcon(loadIcon(assetPath));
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
}
