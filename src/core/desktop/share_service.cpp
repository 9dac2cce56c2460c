/*
 * Hands texts and files to the user through the desktop. A text opens a dialog that owns itself; a
 * file goes to the file manager over D-Bus, and when there is no session bus or the call fails,
 * its folder is opened instead. Callers reach the service through one shared pointer, which is
 * filled on first use and can be replaced.
 */
#include "core/desktop/share_service.h"

#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"
#include "core/utils/url_launcher.h"
#include "core/utils/url_utils.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Returned by reference, so the getter and the setter work on the same pointer; being local, it is
// constructed at first use.
std::shared_ptr<ShareService>& current()
{
    static std::shared_ptr<ShareService> service;
    return service;
}

void openFolderOf(const QString& path)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!urlLauncher().launch(folder)) {
        appLogger().error(QStringLiteral("Could not open the folder of the shared file"));
        // The file's place is told, so the user can find it without a file manager.
        UrlUtils::showCannotOpen(QFileInfo(path).absoluteFilePath());
    }
}
} // namespace

void DesktopShareService::shareText(const QString& text)
{
    // It has no parent and no owner: closing it deletes it, together with its child widgets.
    auto* dialog = new QDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("shareTextDialog"));
    dialog->setWindowTitle(i18n(QStringLiteral("app_name")));

    auto* view = new QPlainTextEdit(text, dialog);
    view->setObjectName(QStringLiteral("sharedText"));
    view->setReadOnly(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton* copy = buttons->addButton(i18n(QStringLiteral("copy")), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    // The lambda keeps its own copy of the text, since the caller's reference may be gone by the
    // time of the click. The action role leaves the dialog open.
    QObject::connect(copy, &QPushButton::clicked, dialog, [text] { QGuiApplication::clipboard()->setText(text); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(view);
    layout->addWidget(buttons);
    dialog->resize(420, 240);
    dialog->show();
}

void DesktopShareService::shareFile(const QString& path, const QString&)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems expects a list of URIs followed by a string, so the path is turned into a file
    // URL.
    call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(absolute);
        return;
    }
    // The call is asynchronous, so the window stays responsive while the file manager starts. The
    // watcher has no parent and deletes itself in the handler.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [absolute](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError()) {
            appLogger().warning(QStringLiteral("No file manager to show the shared file: ") + w->error().message());
            openFolderOf(absolute);
        }
    });
}

// Do not keep the reference across setShareService: the replaced service is destroyed unless
// something else shares it.
ShareService& shareService()
{
    if (!current())
        current() = std::make_shared<DesktopShareService>();
    return *current();
}

void setShareService(std::shared_ptr<ShareService> service) { current() = std::move(service); }
