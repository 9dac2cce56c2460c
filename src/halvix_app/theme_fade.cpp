#include "halvix_app/theme_fade.h"

#include "core/common/state_container.h"
#include "core/widgets/theme.h"

#include <QPainter>
#include <QQuickWindow>

ThemeFade::ThemeFade(QQuickItem* parent) : QQuickPaintedItem(parent), m_animation(this, "opacity")
{
    setVisible(false);
    // Drawn only while fading: a painted item with contents is painted into a texture the size
    // of the window for every frame that needs it, shown or not (the first frame included).
    setFlag(ItemHasContents, false);
    m_animation.setDuration(kDurationMs);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(1.0);
    m_animation.setEndValue(0.0);
    connect(&m_animation, &QPropertyAnimation::finished, this, &ThemeFade::finish);
}

void ThemeFade::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_theme = StateContainer::instance().read<Theme>();
    m_lastDark = m_theme->dark();
    // Both signals come before the theme recolours, while the window still shows the old one.
    connect(m_theme, &Theme::modeChanged, this, &ThemeFade::themeAboutToChange);
    connect(m_theme, &Theme::systemDarkChanged, this, &ThemeFade::themeAboutToChange);
}

void ThemeFade::themeAboutToChange()
{
    const bool dark = m_theme->dark();
    if (dark == m_lastDark)
        return;
    m_lastDark = dark;
    QQuickWindow* w = window();
    if (!w || !w->isExposed() || width() <= 0 || height() <= 0)
        return;
    const QImage frame = w->grabWindow();
    if (frame.isNull())
        return;
    // Only the part of the window this item covers.
    const QRectF area = mapRectToScene(boundingRect());
    const qreal ratio = frame.devicePixelRatio();
    fadeFrom(frame.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect()));
}

void ThemeFade::fadeFrom(const QImage& frame)
{
    m_animation.stop();
    const bool wasFading = fading();
    m_frame = frame;
    setFlag(ItemHasContents, true);
    setOpacity(1.0);
    setVisible(true);
    update();
    if (!wasFading)
        emit fadingChanged();
    m_animation.start();
}

void ThemeFade::finish()
{
    setVisible(false);
    setFlag(ItemHasContents, false);
    m_frame = QImage();
    emit fadingChanged();
}

void ThemeFade::paint(QPainter* painter)
{
    if (!m_frame.isNull())
        painter->drawImage(boundingRect(), m_frame);
}
