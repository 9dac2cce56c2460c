/*
 * Serves asset images with their corners cut round: url() packs the radius, as a share of the
 * width, and the path into an id, and requestImage() unpacks it, decodes the file and paints it
 * through a rounded clip. Bad ids and unreadable files give a null image.
 */
#include "core/widgets/rounded_image_provider.h"

#include "core/widgets/app_image_paths.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

RoundedImageProvider::RoundedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QUrl RoundedImageProvider::url(const QString& relativePath, qreal radius, qreal width)
{
    // Radius 12 at width 48 gives 250; a width of zero or less gives square corners instead of a
    // division by zero.
    const int permille = width > 0 ? qRound(radius * 1000 / width) : 0;
    return QUrl(QStringLiteral("image://%1/%2/%3").arg(QLatin1String(kId)).arg(permille).arg(relativePath));
}

QImage RoundedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // Refuses an id with no slash and one with nothing before it.
    if (slash <= 0)
        return {};
    bool ok = false;
    const int permille = id.left(slash).toInt(&ok);
    const auto file = AppImagePaths::localFile(QStringLiteral("assets/") + id.mid(slash + 1));
    if (!ok || !file)
        return {};
    QImageReader reader(*file);
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        reader.setScaledSize(requestedSize);
    const QImage source = reader.read();
    if (source.isNull())
        return {};
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show in the corners outside the clip.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // 250 on an image 96 wide gives a radius of 24.
    const qreal radius = out.width() * permille / 1000.0;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(out.rect()), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, source);
    if (size)
        *size = out.size();
    return out;
}
