/*
 * Serves tinted asset images to QML. A request first tries the image held by FirstFrameIcons and
 * otherwise goes through forRequest, which splits the id into colour and path, and render, which
 * draws the file and recolours it. url builds the addresses that forRequest takes apart, so their
 * formats must change together.
 */
#include "core/widgets/tinted_image_provider.h"

#include "core/widgets/app_image_paths.h"
#include "core/widgets/first_frame_icons.h"

#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

TintedImageProvider::TintedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QUrl TintedImageProvider::url(const QString& relativePath, const QColor& tint)
{
    // Padding keeps eight digits when the alpha is small: 0x0A000000 prints as "a000000" and
    // becomes "0a000000".
    const QString hex = QString::number(tint.rgba(), 16).rightJustified(8, QLatin1Char('0'));
    return QUrl(QStringLiteral("image://%1/%2/%3").arg(QLatin1String(kId), hex, relativePath));
}

QImage TintedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image = FirstFrameIcons::take(id, requestedSize).value_or(QImage());
    if (image.isNull())
        image = forRequest(id, requestedSize);
    if (size)
        *size = image.size();
    return image;
}

QImage TintedImageProvider::forRequest(const QString& id, const QSize& requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // Rejects both a missing slash (-1) and an empty colour (0).
    if (slash <= 0)
        return {};
    bool ok = false;
    const QRgb rgba = id.left(slash).toUInt(&ok, 16);
    const auto file = AppImagePaths::localFile(QStringLiteral("assets/") + id.mid(slash + 1));
    if (!ok || !file)
        return {};
    // fromRgba keeps the alpha. "ff008394/a.svg" gives an opaque tint and the path "assets/a.svg".
    return render(*file, QColor::fromRgba(rgba), requestedSize);
}

QImage TintedImageProvider::render(const QString& file, const QColor& tint, const QSize& requestedSize)
{
    QImage image;
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(file);
        if (!svg.isValid())
            return {};
        QSize target = svg.defaultSize();
        // One given side scales the other in proportion: a 24x12 drawing asked for width 48
        // becomes 48x24. qMax avoids dividing by zero.
        if (requestedSize.width() > 0 && requestedSize.height() > 0)
            target = requestedSize;
        else if (requestedSize.width() > 0)
            target = QSize(requestedSize.width(), requestedSize.width() * target.height() / qMax(1, target.width()));
        else if (requestedSize.height() > 0)
            target = QSize(requestedSize.height() * target.width() / qMax(1, target.height()), requestedSize.height());
        image = QImage(target, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
    } else {
        QImageReader reader(file);
        if (requestedSize.isValid() && !requestedSize.isEmpty())
            reader.setScaledSize(requestedSize);
        image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
    }
    QPainter painter(&image);
    // SourceIn multiplies the tint by the alpha already there, so clear pixels stay clear and soft
    // edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}
