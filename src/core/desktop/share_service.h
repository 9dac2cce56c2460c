#pragma once

#include <QFuture>
#include <QString>
#include <memory>

// What the program shares with other applications. The desktop has no share sheet: a text
// is shown in a dialog from which it can be copied, a file is shown in the file manager.
class ShareService {
public:
    virtual ~ShareService() = default;
    virtual void shareText(const QString& text) = 0;
    // Shows the file to the user so they can pass it on; `text` accompanies it where the
    // desktop has room for it.
    virtual void shareFile(const QString& path, const QString& text) = 0;
};

// The Linux desktop: a dialog with a Copy button for texts; for files the file manager's
// org.freedesktop.FileManager1.ShowItems, or else the file's folder opened by the desktop.
class DesktopShareService : public ShareService {
public:
    void shareText(const QString& text) override;
    void shareFile(const QString& path, const QString& text) override;
};

// The share service the program uses (the desktop's unless replaced).
ShareService& shareService();
// Replaces it; nullptr restores the desktop's. For tests.
void setShareService(std::shared_ptr<ShareService> service);
