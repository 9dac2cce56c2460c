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

void LogLineItem::setEntry(const QVariant& v)
{
    set(m_entry, v.value<LogLineEntry>());
}

void LogLineItem::changed()
{
    if (isComponentComplete())
        relayout();
    emit contentChanged();
}

QString LogLineItem::displayText() const
{
    if (!m_entry.parsed)
        return m_entry.line;
    return m_entry.level.toUpper() + QLatin1Char(' ') + QLatin1Char('[') + m_entry.service + QLatin1Char(' ')
           + m_entry.duration + QStringLiteral("] ") + m_entry.message;
}

QList<LogLineItem::Run> LogLineItem::runs() const
{
    if (!m_entry.parsed)
        return {{0, int(m_entry.line.size()), m_textColor, false}};
    const int levelLength = int(m_entry.level.size());
    const int bracketLength = int(m_entry.service.size() + m_entry.duration.size()) + 4; // "[", " ", "] "
    // White on a light panel would not be read: the theme's text colour stands in for it.
    const QColor level = m_entry.levelColor == QColor(Qt::white) ? m_textColor : m_entry.levelColor;
    return {{0, levelLength, level, true},
            {levelLength, 1, m_textColor, false},
            {levelLength + 1, bracketLength, m_entry.serviceColor, false},
            {levelLength + 1 + bracketLength, int(m_entry.message.size()), m_textColor, false}};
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
    const QFont font = ThemeTokens::monospace(m_entry.parsed ? 13 : 12);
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
