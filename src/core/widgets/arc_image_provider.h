#pragma once

#include <QColor>
#include <QQuickImageProvider>

// Draws the spinner's arc once into an image, so the spinner only has to rotate a texture
// instead of tessellating and multisampling a path every frame.
// URLs: image://arc/<stroke width in thousandths of the width>/<colour as RRGGBB or AARRGGBB>,
// drawn at the requested size.
class ArcImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* kId = "arc";

    ArcImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // A three-quarter arc with round caps, starting at twelve o'clock and running clockwise,
    // its stroke inside `size`. A null image for an empty size.
    static QImage render(const QSize& size, qreal strokeWidth, const QColor& color);
};
