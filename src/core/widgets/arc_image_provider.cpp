/*
 * Turns an image id into a drawn arc: requestImage parses and checks the id, settles a bounded
 * pixel size and passes both to render, which keeps no state. A malformed id ends in a null image.
 */
#include "core/widgets/arc_image_provider.h"

#include <QPainter>
#include <QPen>

namespace {
constexpr int kDefaultSide = 36;
constexpr int kMaxSide = 2048;
} // namespace

ArcImageProvider::ArcImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage ArcImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // No slash gives -1 and a leading slash 0, so an absent and an empty stroke part are both
    // refused.
    if (slash <= 0)
        return {};
    bool ok = false;
    const int thousandths = id.left(slash).toInt(&ok);
    const QColor color = QColor::fromString(QLatin1Char('#') + id.mid(slash + 1));
    if (!ok || thousandths < 0 || !color.isValid())
        return {};
    QSize target(requestedSize.width() > 0 ? requestedSize.width() : kDefaultSide,
                 requestedSize.height() > 0 ? requestedSize.height() : kDefaultSide);
    target = target.boundedTo(QSize(kMaxSide, kMaxSide));
    const QImage image = render(target, target.width() * thousandths / 1000.0, color);
    if (size)
        *size = image.size();
    return image;
}

QImage ArcImageProvider::render(const QSize& size, qreal strokeWidth, const QColor& color)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A pen is centred on its path, so the rectangle shrinks by half the stroke on each side: 125
    // thousandths of 48 pixels is a pen 6 wide, its path running from 3 to 45.
    const qreal half = strokeWidth / 2;
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(half, half, -half, -half);
    // QPainter counts angles counter-clockwise from three o'clock in 1/16 degree: start at
    // twelve o'clock and sweep 270 degrees clockwise.
    painter.drawArc(bounds, 90 * 16, -270 * 16);
    return image;
}
