#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct AppData;

// The key of one application's icon: equal keys have the same id and paths; the bytes the
// core sent, and the store row that holds them, take no part in equality.
struct AppIconKey {
    QString bundleId;
    QString iconPath;
    QString appPath;
    std::optional<QByteArray> iconBytes;
    int64_t storedIconRow = 0; // the store row whose icon was not read with the app; 0: none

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
    // Reads the icon kept in a store row; none when there is none.
    using StoredIconReader = std::function<std::optional<QByteArray>(int64_t row)>;

    // Reads stored icons from the program's store.
    AppIconCache();
    explicit AppIconCache(StoredIconReader readStored);

    std::optional<QByteArray> get(const QString& id) const;
    void put(const QString& id, const QByteArray& bytes);
    std::optional<QByteArray> readStored(int64_t row) const { return m_readStored ? m_readStored(row) : std::nullopt; }

signals:
    void changed();

private:
    StoredIconReader m_readStored;
    QHash<QString, QByteArray> m_icons;
};

// The icon bytes of one application: cached ones first, else the key's own bytes, else
// those of its store row (either cached for the next key of the same application); none for
// an app without id or bytes.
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
