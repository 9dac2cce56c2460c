#include "features/logs/log_line_item.h"

#include "core/widgets/theme_tokens.h"

#include <QTextOption>
#include <QtQuick/private/qquicktextnode_p.h>
#include <algorithm>
#include <cmath>

LogLineItem::LogLineItem(QQuickItem* parent) : QQuickItem(parent)
{
    // Nothing to lay out yet: the first line set (or, from QML, the completed item) does it.
    setFlag(ItemHasContents);
    // The scene graph takes its glyphs from the shaped text kept here, not by shaping it again.
    m_layout.setCacheEnabled(true);
}

QVariant LogLineItem::entry() const
{
    return QVariant::fromValue(LogLineEntry{m_line, m_parsed, m_level, m_service, m_duration, m_message,
                                            m_levelColor, m_serviceColor});
}

void LogLineItem::setEntry(const QVariant& v)
{
    const LogLineEntry e = v.value<LogLineEntry>();
    if (e.line == m_line && e.parsed == m_parsed && e.level == m_level && e.service == m_service &&
        e.duration == m_duration && e.message == m_message && e.levelColor == m_levelColor &&
        e.serviceColor == m_serviceColor)
        return;
    m_line = e.line;
    m_parsed = e.parsed;
    m_level = e.level;
    m_service = e.service;
    m_duration = e.duration;
    m_message = e.message;
    m_levelColor = e.levelColor;
    m_serviceColor = e.serviceColor;
    changed();
}

void LogLineItem::changed()
{
    if (isComponentComplete())
        relayout();
    emit contentChanged();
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
    QQuickItem::componentComplete();
    relayout();
}

void LogLineItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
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
    double naturalWidth = 0;
    m_layout.beginLayout();
    while (true) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        naturalWidth = std::max(naturalWidth, line.naturalTextWidth());
    }
    m_layout.endLayout();
    setImplicitHeight(std::ceil(height));
    // Without a width the line is as wide as its text (not as the unbounded line it was laid
    // out in, which would come back as a width and lay it out again).
    if (width() <= 0)
        setImplicitWidth(std::ceil(naturalWidth));
    update();
}

QSGNode* LogLineItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QQuickTextNode*>(oldNode);
    if (node) {
        node->deleteContent();
    } else {
        node = new QQuickTextNode(this);
        // Glyphs as the font engine draws them, as the line looked when it was painted.
        node->setUseNativeRenderer(true);
    }
    node->addTextLayout(QPointF(0, 0), &m_layout, m_textColor);
    return node;
}
