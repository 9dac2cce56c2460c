#include "features/logs/log_line_item.h"

#include "core/widgets/theme_tokens.h"

#include <QPainter>
#include <cmath>
#include <QTextOption>

LogLineItem::LogLineItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    relayout();
}

QString LogLineItem::displayText() const
{
    if (!m_parsed)
        return m_line;
    return m_level.toUpper() + QLatin1Char(' ') + QLatin1Char('[') + m_service + QLatin1Char(' ') + m_duration +
           QStringLiteral("] ") + m_message;
}

QList<LogLineItem::Run> LogLineItem::runs() const
{
    if (!m_parsed)
        return {{0, int(m_line.size()), m_textColor, false}};
    const int levelLength = int(m_level.size());
    const int bracketLength = int(m_service.size() + m_duration.size()) + 4; // "[", " ", "] "
    // White on a light panel would not be read: the theme's text colour stands in for it.
    const QColor level = m_levelColor == QColor(Qt::white) ? m_textColor : m_levelColor;
    return {{0, levelLength, level, true},
            {levelLength, 1, m_textColor, false},
            {levelLength + 1, bracketLength, m_serviceColor, false},
            {levelLength + 1 + bracketLength, int(m_message.size()), m_textColor, false}};
}

void LogLineItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    relayout();
}

void LogLineItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width() && isComponentComplete())
        relayout();
}

void LogLineItem::relayout()
{
    const QString text = displayText();
    const QList<Run> parts = runs();
    const QFont font = ThemeTokens::monospace(m_parsed ? 13 : 12);
    m_layout.setText(text);
    m_layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : parts) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        range.format.setForeground(run.color);
        if (run.bold)
            range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    m_layout.setFormats(formats);

    const double lineWidth = width() > 0 ? width() : 1e6;
    double height = 0;
    m_layout.beginLayout();
    while (true) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    m_layout.endLayout();
    setImplicitHeight(std::ceil(height));
    if (width() <= 0)
        setImplicitWidth(std::ceil(m_layout.boundingRect().width()));
    update();
}

void LogLineItem::paint(QPainter* painter)
{
    painter->setPen(m_textColor);
    m_layout.draw(painter, QPointF(0, 0));
}
