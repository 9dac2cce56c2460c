#pragma once

#include <QColor>
#include <QQuickImageProvider>
#include <QUrl>

// Draws an image of the asset directory in one colour, keeping its shape (the colour is
// painted through the image's alpha). URLs: image://tint/<AARRGGBB>/<path under assets>.
class TintedImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* kId = "tint";

    TintedImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static QUrl url(const QString& relativePath, const QColor& tint);
    // The image for a request's id ("<AARRGGBB>/<path under assets>"); null when the id is not
    // one or the file cannot be read.
    static QImage forRequest(const QString& id, const QSize& requestedSize);
    // The image of `file` (SVG or raster) at `requestedSize` (its own size when empty),
    // painted in `tint`; a null image when the file cannot be read.
    static QImage render(const QString& file, const QColor& tint, const QSize& requestedSize);
};
