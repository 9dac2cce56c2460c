#pragma once

#include <QImage>
#include <QPropertyAnimation>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class Theme;

// Makes a change between the light and the dark theme fade over 200 ms (linear): just before
// the colours change, the window's current frame is taken and drawn over the view, then faded
// out, so every colour of every screen passes smoothly to the new theme.
class ThemeFade : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fading READ fading NOTIFY fadingChanged)

public:
    static constexpr int kDurationMs = 200;

    explicit ThemeFade(QQuickItem* parent = nullptr);

    bool fading() const { return !m_frame.isNull(); }
    // The frame being faded out (null when none).
    const QImage& frame() const { return m_frame; }
    void paint(QPainter* painter) override;
    // Draws `frame` over the view and fades it out.
    void fadeFrom(const QImage& frame);

signals:
    void fadingChanged();

protected:
    void componentComplete() override;

private:
    void themeAboutToChange();
    void finish();

    Theme* m_theme = nullptr;
    bool m_lastDark = false;
    QImage m_frame;
    QPropertyAnimation m_animation;
};
