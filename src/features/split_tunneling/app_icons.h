#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <optional>

struct AppData;

// The key of one application's icon: equal keys have the same id and paths; the bytes the
// core sent take no part in equality.
struct AppIconKey {
    QString bundleId;
    QString iconPath;
    QString appPath;
    std::optional<QByteArray> iconBytes;

    static AppIconKey of(const AppData& app);
    bool operator==(const AppIconKey& o) const
    {
        return bundleId == o.bundleId && iconPath == o.iconPath && appPath == o.appPath;
    }
};

// Icon bytes by application id, kept for the run (it only grows).
class AppIconCache : public QObject {
    Q_OBJECT
public:
    AppIconCache() = default;

    std::optional<QByteArray> get(const QString& id) const;
    void put(const QString& id, const QByteArray& bytes);

signals:
    void changed();

private:
    QHash<QString, QByteArray> m_icons;
};

// The icon bytes of one application: cached ones first, else the key's own bytes (cached
// for the next key of the same application); none for an app without id or bytes.
std::optional<QByteArray> appIconBytes(AppIconCache& cache, const AppIconKey& key);

namespace AppIcons {
// The image source of an application's icon: its bytes through the cache, else its icon file
// when that is an image the program may read, else "" (the page draws a generic icon).
QString sourceFor(AppIconCache& cache, const AppData& app);

// The folders icon files may come from: the icon themes and pixmaps of the XDG data folders.
QStringList iconRoots();
// The icon file at `path` when it lies (links resolved) inside one of `roots`, is at most
// `maxBytes` long and decodes as an image; a null image otherwise.
QImage readIconFile(const QString& path, const QStringList& roots, QSize size, qint64 maxBytes = 2 * 1024 * 1024);
} // namespace AppIcons

// Serves "image://appicon/bytes/<id>" from the cache and "image://appicon/file/<path>" from
// the icon folders, both percent-encoded; anything else gives no image.
class AppIconImageProvider : public QQuickImageProvider {
public:
    AppIconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
