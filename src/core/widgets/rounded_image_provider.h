#pragma once

#include <QQuickImageProvider>
#include <QUrl>

// Draws an image of the asset directory with rounded corners (no shader effects needed).
// URLs: image://rounded/<corner radius in thousandths of the width>/<path under assets>.
class RoundedImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* kId = "rounded";

    RoundedImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // `radius` and `width` in the same unit (the shown size): the corner keeps its proportion
    // at any resolution.
    static QUrl url(const QString& relativePath, qreal radius, qreal width);
};
