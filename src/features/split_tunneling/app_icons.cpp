/*
 * Finds, caches and decodes the icons of applications for QML image sources. sourceFor() looks for
 * bytes first, which fills the cache, and returns a URL holding just the id or a file path;
 * requestImage() later takes that URL apart and decodes from the cache or the file. Both ways end
 * in decode(), which limits memory and size. An icon that cannot be had becomes an empty source or
 * a null image, not an error.
 */
#include "features/split_tunneling/app_icons.h"

#include "core/common/state_container.h"
#include "core/models/entity/app_data.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "features/split_tunneling/local_storage_notifier.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

namespace {
constexpr int kMaxSide = 1024;

QImage decode(QImageReader& reader, QSize size)
{
    // The limit is in megabytes; an image needing more makes read() fail and return a null image.
    reader.setAllocationLimit(32);
    const QSize full = reader.size();
    // A decoder that can scale while reading may take a larger picture. For the others a 2000x500
    // image is refused before its pixels are decoded. When the header gives no size, only the
    // allocation limit applies.
    if (full.isValid() && (full.width() > kMaxSide || full.height() > kMaxSide) && !reader.supportsOption(QImageIOHandler::ScaledSize))
        return QImage();
    if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(size);
    QImage image = reader.read();
    // Reached when the decoder did not scale by itself. The result covers the wanted size and may
    // exceed it: 100x50 asked for at 48x48 becomes 96x48.
    if (!image.isNull() && size.isValid() && image.size() != size)
        image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

// Slashes are encoded too, so a path stays one piece behind the kind in the image id.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
} // namespace

AppIconKey AppIconKey::of(const AppData& app)
{
    // The row is set only when the store has an icon that was not loaded with the app: id 7
    // without bytes gives 7, with bytes 0, and then the store is not asked.
    return {app.bundleId, app.iconPath, app.appPath, app.iconBytes, app.iconInStore && !app.iconBytes ? app.id : 0};
}

AppIconCache::AppIconCache()
    : AppIconCache([](int64_t row) -> std::optional<QByteArray> {
          // The store is looked up at each read, not when the cache is built.
          const std::shared_ptr<LocalStorageService> store = StateContainer::instance().read<LocalStorageNotifier>()->storage();
          if (!store)
              return std::nullopt;
          try {
              return store->getAppIcon(row);
          } catch (const std::exception& e) {
              // The row draws the generic icon.
              appLogger().error(QStringLiteral("Could not read a stored app icon"), QString::fromUtf8(e.what()));
              return std::nullopt;
          }
      })
{
}

AppIconCache::AppIconCache(StoredIconReader readStored) : m_readStored(std::move(readStored)) {}

std::optional<QByteArray> AppIconCache::get(const QString& id) const
{
    const auto it = m_icons.constFind(id);
    return it == m_icons.cend() ? std::nullopt : std::optional<QByteArray>(*it);
}

void AppIconCache::put(const QString& id, const QByteArray& bytes)
{
    m_icons.insert(id, bytes);
    emit changed();
}

std::optional<QByteArray> appIconBytes(AppIconCache& cache, const AppIconKey& key)
{
    if (key.bundleId.isEmpty())
        return std::nullopt;
    // Cached bytes win over those in the key, so a newer icon for the same id is not picked up
    // here.
    if (auto cached = cache.get(key.bundleId))
        return cached;
    if (key.iconBytes && !key.iconBytes->isEmpty()) {
        cache.put(key.bundleId, *key.iconBytes);
        return key.iconBytes;
    }
    // Empty bytes count as no icon and are not cached, so the row is read again at the next
    // request.
    if (key.storedIconRow != 0)
        if (std::optional<QByteArray> stored = cache.readStored(key.storedIconRow); stored && !stored->isEmpty()) {
            cache.put(key.bundleId, *stored);
            return stored;
        }
    return std::nullopt;
}

QString AppIcons::sourceFor(AppIconCache& cache, const AppData& app)
{
    // The bytes must be in the cache before this URL is handed out, since the image provider looks
    // there and nowhere else.
    if (auto bytes = appIconBytes(cache, AppIconKey::of(app)); bytes && !bytes->isEmpty())
        return QStringLiteral("image://appicon/bytes/") + encoded(app.bundleId);
    if (!app.iconPath.isEmpty() && !app.iconPath.toLower().endsWith(QLatin1String(".icns")))
        return QStringLiteral("image://appicon/file/") + encoded(app.iconPath);
    return QString();
}

QStringList AppIcons::iconRoots()
{
    QStringList roots;
    auto add = [&roots](const QString& dir) {
        // The canonical path is empty for a folder that does not exist, which drops it, and two
        // links to one folder give a single root.
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        if (!canonical.isEmpty() && !roots.contains(canonical))
            roots.append(canonical);
    };
    add(QDir::homePath() + QStringLiteral("/.icons"));
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        add(data + QStringLiteral("/icons"));
        add(data + QStringLiteral("/pixmaps"));
    }
    return roots;
}

QImage AppIcons::readIconFile(const QString& path, const QStringList& roots, QSize size, qint64 maxBytes)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || QFileInfo(canonical).size() > maxBytes)
        return QImage();
    bool inside = false;
    // The added slash keeps neighbours out: the root /usr/share/icons must not admit
    // /usr/share/icons-old/a.png. Links are resolved already, so a link inside a root that points
    // elsewhere fails here.
    for (const QString& root : roots)
        inside = inside || canonical.startsWith(root + QLatin1Char('/'));
    if (!inside)
        return QImage();
    // The format is read from the content, never trusted from the name.
    QImageReader reader(canonical);
    reader.setDecideFormatFromContent(true);
    return decode(reader, size);
}

AppIconImageProvider::AppIconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage AppIconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QSize wanted = requestedSize.isValid() ? requestedSize : QSize(48, 48);
    QImage image;
    // Only the first slash separates: "file/%2Fusr%2Fa.png" gives the kind "file" and the path
    // "/usr/a.png".
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString kind = id.left(slash);
    const QString value = QUrl::fromPercentEncoding(id.mid(slash + 1).toLatin1());
    if (kind == QLatin1String("bytes")) {
        if (auto bytes = StateContainer::instance().read<AppIconCache>()->get(value)) {
            // The buffer reads from this local copy without owning it, so the bytes must outlive
            // both buffer and reader.
            QBuffer buffer(&*bytes);
            // Icons are PNGs as a rule: asking every image plugin whether it knows the bytes
            // took longer than decoding them, so a PNG's signature picks its reader at once.
            // Other bytes are still recognised by their content.
            static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
            const bool png = bytes->startsWith(pngSignature);
            QImageReader reader(&buffer, png ? QByteArrayLiteral("png") : QByteArray());
            reader.setDecideFormatFromContent(!png);
            image = decode(reader, wanted);
        }
    } else if (kind == QLatin1String("file")) {
        // Worked out once per run; an icon folder created later is not seen until the next start.
        static const QStringList roots = AppIcons::iconRoots();
        image = AppIcons::readIconFile(value, roots, wanted);
    }
    if (size)
        *size = image.size();
    return image;
}
