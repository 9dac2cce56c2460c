#include "features/logs/log_view.h"

#include "core/widgets/theme_tokens.h"
#include "features/logs/diagnostic_log_model.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QStyleHints>
#include <QTextOption>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktextnode_p.h>
#include <algorithm>
#include <cmath>

namespace LogLineText {
QString displayText(const LogLineEntry& entry)
{
    if (!entry.parsed)
        return entry.line;
    return entry.level.toUpper() + QLatin1Char(' ') + QLatin1Char('[') + entry.service + QLatin1Char(' ') +
           entry.duration + QStringLiteral("] ") + entry.message;
}

QList<Run> runs(const LogLineEntry& entry, const QColor& textColor)
{
    if (!entry.parsed)
        return {{0, int(entry.line.size()), textColor, false}};
    const int levelLength = int(entry.level.size());
    const int bracketLength = int(entry.service.size() + entry.duration.size()) + 4; // "[", " ", "] "
    // White on a light panel would not be read: the theme's text colour stands in for it.
    const QColor level = entry.levelColor == QColor(Qt::white) ? textColor : entry.levelColor;
    return {{0, levelLength, level, true},
            {levelLength, 1, textColor, false},
            {levelLength + 1, bracketLength, entry.serviceColor, false},
            {levelLength + 1 + bracketLength, int(entry.message.size()), textColor, false}};
}

double layOut(QTextLayout& layout, const LogLineEntry& entry, const QColor& textColor, double width)
{
    // The scene graph takes its glyphs from the shaped text kept here, not by shaping it again.
    layout.setCacheEnabled(true);
    layout.setText(displayText(entry));
    layout.setFont(ThemeTokens::monospace(entry.parsed ? kKeyedPixelSize : kRawPixelSize));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Only the bold part changes how the text is shaped; colours are given when it is drawn
    // (LogView groups glyphs by colour), so the layout is shaped in as few pieces as it can be.
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : runs(entry, textColor)) {
        if (!run.bold)
            continue;
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    layout.setFormats(formats);

    const double lineWidth = width > 0 ? width : 1e6;
    double height = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Whole pixels, as each row of a list was: lines never share a pixel row.
    return std::ceil(height);
}
} // namespace LogLineText

namespace {
// How far beside the view lines are laid out to measure the distances the follow rule reads:
// once a measured distance reaches its threshold, what lies beyond can only add to it. Every
// line is at least a pixel high, so more lines than that on one side need no measuring.
constexpr double kMeasured = DiagnosticLogModel::kFollowThreshold;
constexpr int kUnmeasuredLines = int(kMeasured) + 1;
// Laid-out lines kept beyond those shown, so that scrolling back and forth does not shape them again.
constexpr size_t kKeptLines = 400;
} // namespace

// A shown line to a screen reader: a static text named by what it shows.
class LogLineAccessible : public QAccessibleInterface {
public:
    LogLineAccessible(LogView* view, qint64 key) : m_view(view), m_key(key) {}

    bool isValid() const override { return m_view && m_view->m_lineInterfaces.contains(m_key); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && m_view ? m_view->textOf(m_key) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_view)
            return {};
        const QRectF local = m_view->rectOf(m_key);
        if (local.isEmpty())
            return {};
        return QRectF(m_view->mapToGlobal(local.topLeft()), local.size()).toAlignedRect();
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!m_view || !m_view->isVisible())
            state.invisible = true;
        return state;
    }
    qint64 key() const { return m_key; }

private:
    QPointer<LogView> m_view;
    qint64 m_key;
};

// The view to a screen reader: a list (named from QML) whose children are the shown lines.
class LogViewAccessible : public QAccessibleQuickItem {
public:
    explicit LogViewAccessible(LogView* view) : QAccessibleQuickItem(view) {}

    LogView* view() const { return static_cast<LogView*>(item()); }

    int childCount() const override { return int(view()->shownLines().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto& shown = view()->shownLines();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return lineInterface(shown[index].key);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* line = dynamic_cast<const LogLineAccessible*>(child);
        if (!line)
            return -1;
        const auto& shown = view()->shownLines();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].key == line->key())
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPointF local = view()->mapFromGlobal(QPointF(x, y));
        for (const LogView::Shown& shown : view()->shownLines())
            if (local.y() >= shown.y && local.y() < shown.y + shown.height && local.x() >= 0 &&
                local.x() < view()->width())
                return lineInterface(shown.key);
        return nullptr;
    }

private:
    QAccessibleInterface* lineInterface(qint64 key) const { return view()->lineInterface(key); }
};

QAccessibleInterface* LogView::lineInterface(qint64 key)
{
    auto found = m_lineInterfaces.constFind(key);
    if (found != m_lineInterfaces.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* line = new LogLineAccessible(this, key);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(line);
    m_lineInterfaces.insert(key, id);
    m_linesRead = true;
    return line;
}

void LogView::forgetLineInterface(qint64 key)
{
    const auto found = m_lineInterfaces.constFind(key);
    if (found == m_lineInterfaces.constEnd())
        return;
    const QAccessible::Id id = *found;
    // A screen reader that keeps the list's children hears that the line left, while its
    // interface still answers.
    QAccessibleEvent gone(QAccessible::accessibleInterface(id), QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
    m_lineInterfaces.remove(key);
    QAccessible::deleteAccessibleInterface(id);
}

namespace {
QAccessibleInterface* logViewAccessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("LogView"))
        return nullptr;
    auto* view = qobject_cast<LogView*>(object);
    return view ? new LogViewAccessible(view) : nullptr;
}
} // namespace

LogView::LogView(QQuickItem* parent) : QQuickItem(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(&logViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFlag(ItemHasContents);
    setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    m_coast.setInterval(16);
    connect(&m_coast, &QTimer::timeout, this, &LogView::coast);
}

LogView::~LogView()
{
    for (QAccessible::Id id : std::as_const(m_lineInterfaces))
        QAccessible::deleteAccessibleInterface(id);
}

void LogView::setModel(DiagnosticLogModel* model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
        connect(m_model, &QAbstractItemModel::modelReset, this, &LogView::reset);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, &LogView::reset);
        // Gone before the view: nothing of it may be asked any more.
        connect(m_model, &QObject::destroyed, this, [this] {
            m_model = nullptr;
            reset();
        });
    }
    reset();
    emit modelChanged();
}

void LogView::setTextColor(const QColor& color)
{
    if (m_textColor == color)
        return;
    m_textColor = color;
    dropLines();
    invalidate();
    emit textColorChanged();
}

void LogView::reset()
{
    dropLines();
    m_base = 0;
    m_topRow = 0;
    m_topOffset = 0;
    m_atEnd = true;
    const int count = m_model ? m_model->rowCount() : 0;
    invalidate();
    if (count != m_count) {
        m_count = count;
        emit countChanged();
    }
}

void LogView::rowsInserted(int first, int last)
{
    const int added = last - first + 1;
    if (first < m_count) {
        // Rows came between others: keys would no longer match. The model only appends.
        dropLines();
        if (!m_atEnd && first <= m_topRow)
            m_topRow += added;
    }
    m_count += added;
    invalidate();
    emit countChanged();
}

void LogView::rowsRemoved(int first, int last)
{
    const int gone = last - first + 1;
    if (first == 0)
        m_base += gone; // the lines left keep their keys
    else
        dropLines();
    if (m_topRow > last) {
        m_topRow -= gone;
    } else if (m_topRow >= first) {
        // The line at the top went: the view goes on from the line after it.
        m_topRow = first;
        m_topOffset = 0;
    }
    m_count -= gone;
    invalidate();
    emit countChanged();
}

void LogView::dropLines()
{
    m_lines.clear();
    for (const qint64 key : m_lineInterfaces.keys())
        forgetLineInterface(key);
}

void LogView::invalidate()
{
    m_dirty = true;
    polish();
}

LogView::Line& LogView::line(int row)
{
    std::unique_ptr<Line>& slot = m_lines[m_base + row];
    if (!slot) {
        slot = std::make_unique<Line>();
        const LogLineEntry entry =
            m_model->data(m_model->index(row), DiagnosticLogModel::EntryRole).value<LogLineEntry>();
        slot->height = LogLineText::layOut(slot->layout, entry, m_textColor, width());
        slot->runs = LogLineText::runs(entry, m_textColor);
    }
    return *slot;
}

void LogView::anchorAtEnd()
{
    double above = -height();
    int row = m_count;
    while (row > 0 && above < 0)
        above += heightOf(--row);
    if (above < 0) {
        // The whole log fits: it is shown from its top.
        m_topRow = 0;
        m_topOffset = 0;
    } else {
        m_topRow = row;
        m_topOffset = above;
    }
}

void LogView::ensureLayout()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const double oldY = m_contentY;
    const double oldHeight = m_contentHeight;
    const bool oldAtEnd = m_atYEnd;
    m_shown.clear();
    const double viewHeight = height();
    if (!m_model || m_count == 0 || width() <= 0 || viewHeight <= 0) {
        m_contentY = 0;
        m_contentHeight = 0;
        m_atYEnd = true;
    } else {
        if (m_atEnd) {
            anchorAtEnd();
        } else {
            m_topRow = std::clamp(m_topRow, 0, m_count - 1);
            m_topOffset = std::max(0.0, m_topOffset);
            while (m_topRow < m_count - 1 && m_topOffset >= heightOf(m_topRow)) {
                m_topOffset -= heightOf(m_topRow);
                ++m_topRow;
            }
            m_topOffset = std::min(m_topOffset, std::max(0.0, heightOf(m_topRow) - 1));
        }
        // Walk down from the top of the view to its bottom.
        auto fill = [&] {
            m_shown.clear();
            double y = -m_topOffset;
            int row = m_topRow;
            for (; row < m_count && y < viewHeight; ++row) {
                const double h = heightOf(row);
                m_shown.append({row, m_base + row, y, h});
                y += h;
            }
            return std::pair{row, y};
        };
        auto [next, bottom] = fill();
        if (bottom < viewHeight && (m_topRow > 0 || m_topOffset > 0)) {
            // Scrolled past the end (the lines got shorter, or the view taller): back to it.
            anchorAtEnd();
            std::tie(next, bottom) = fill();
        }

        double laid = 0;
        int laidCount = 0;
        for (const Shown& s : std::as_const(m_shown)) {
            laid += s.height;
            ++laidCount;
        }
        // Below the view: exact up to the measured distance, then estimated.
        double below = bottom - viewHeight;
        int row = next;
        for (; m_count - row < kUnmeasuredLines && row < m_count && below < kMeasured; ++row) {
            const double h = heightOf(row);
            below += h;
            laid += h;
            ++laidCount;
        }
        // Above the view, likewise.
        double above = m_topOffset;
        int up = m_topRow - 1;
        for (; up + 1 < kUnmeasuredLines && up >= 0 && above < kMeasured; --up) {
            const double h = heightOf(up);
            above += h;
            laid += h;
            ++laidCount;
        }
        const double average = laidCount > 0 ? laid / laidCount : 0;
        below += (m_count - row) * average;
        above += (up + 1) * average;

        if (bottom < viewHeight) {
            // The whole log fits in the view.
            m_contentY = 0;
            m_contentHeight = bottom;
            m_atYEnd = true;
        } else {
            m_contentY = above;
            m_contentHeight = above + viewHeight + below;
            m_atYEnd = below < 0.5;
        }

        // Lines far from the view are shaped again if they come back.
        if (m_lines.size() > kKeptLines) {
            const qint64 first = m_base + up + 1 - qint64(kKeptLines / 4);
            const qint64 last = m_base + row + qint64(kKeptLines / 4);
            std::erase_if(m_lines, [&](const auto& entry) { return entry.first < first || entry.first > last; });
        }
    }
    // A screen reader's lines that left the view go with it; once one has read the lines, those
    // that come into view are announced as the list's new children, as a list's new rows are.
    for (const qint64 key : m_lineInterfaces.keys())
        if (std::none_of(m_shown.cbegin(), m_shown.cend(), [key](const Shown& s) { return s.key == key; }))
            forgetLineInterface(key);
    if (m_linesRead || QAccessible::isActive()) {
        for (const Shown& s : std::as_const(m_shown)) {
            if (m_lineInterfaces.contains(s.key))
                continue;
            QAccessibleEvent came(lineInterface(s.key), QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&came);
        }
    }
    update();
    if (oldY != m_contentY || oldHeight != m_contentHeight || oldAtEnd != m_atYEnd)
        emit viewportChanged();
}

void LogView::updatePolish()
{
    ensureLayout();
}

const QList<LogView::Shown>& LogView::shownLines()
{
    ensureLayout();
    return m_shown;
}

double LogView::contentHeight()
{
    ensureLayout();
    return m_contentHeight;
}

double LogView::contentY()
{
    ensureLayout();
    return m_contentY;
}

bool LogView::atYEnd()
{
    ensureLayout();
    return m_atYEnd;
}

QString LogView::textOf(qint64 key) const
{
    const qint64 row = key - m_base;
    if (!m_model || row < 0 || row >= m_count)
        return {};
    const LogLineEntry entry =
        m_model->data(m_model->index(int(row)), DiagnosticLogModel::EntryRole).value<LogLineEntry>();
    return LogLineText::displayText(entry);
}

QRectF LogView::rectOf(qint64 key)
{
    for (const Shown& s : shownLines())
        if (s.key == key)
            return QRectF(0, s.y, width(), s.height).intersected(QRectF(0, 0, width(), height()));
    return {};
}

void LogView::positionViewAtEnd()
{
    m_atEnd = true;
    invalidate();
    // The jump is a change of position like any other: the follow rule hears of it.
    ensureLayout();
}

void LogView::holdPosition()
{
    ensureLayout();
    m_atEnd = false;
}

void LogView::scrollBy(double dy)
{
    if (dy == 0 || m_count == 0)
        return;
    holdPosition();
    m_topOffset += dy;
    while (m_topOffset < 0 && m_topRow > 0)
        m_topOffset += heightOf(--m_topRow);
    if (m_topOffset < 0)
        m_topOffset = 0;
    if (dy > 0) {
        // Not past the end: the last line stops at the bottom of the view.
        double y = -m_topOffset;
        for (int row = m_topRow; row < m_count && y < height(); ++row)
            y += heightOf(row);
        if (y < height())
            anchorAtEnd();
    }
    invalidate();
    ensureLayout();
}

void LogView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        dropLines(); // wrapped anew
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

QSGNode* LogView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QQuickTextNode*>(oldNode);
    if (node) {
        node->deleteContent();
    } else {
        node = new QQuickTextNode(this);
        // Glyphs as the font engine draws them, as the lines looked when they were painted.
        node->setUseNativeRenderer(true);
    }
    // All the shown glyphs of one font and one colour go to the scene graph as one run: a
    // screenful of lines is a handful of nodes to make and draw, not several per line.
    struct Group {
        QRawFont font;
        QRgb color;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<Group> groups;
    for (const Shown& s : std::as_const(m_shown)) {
        auto found = m_lines.find(s.key);
        if (found == m_lines.end())
            continue;
        const Line& line = *found->second;
        for (const LogLineText::Run& run : line.runs) {
            if (run.length <= 0)
                continue;
            for (const QGlyphRun& glyphs : line.layout.glyphRuns(run.start, run.length)) {
                const QRawFont font = glyphs.rawFont();
                const QRgb color = run.color.rgba();
                auto group = std::find_if(groups.begin(), groups.end(),
                                          [&](const Group& g) { return g.color == color && g.font == font; });
                if (group == groups.end()) {
                    groups.push_back({font, color, {}, {}});
                    group = groups.end() - 1;
                }
                group->indexes.append(glyphs.glyphIndexes());
                for (const QPointF& p : glyphs.positions())
                    group->positions.append(p + QPointF(0, s.y));
            }
        }
    }
    for (const Group& group : groups) {
        QGlyphRun glyphs;
        glyphs.setRawFont(group.font);
        glyphs.setGlyphIndexes(group.indexes);
        glyphs.setPositions(group.positions);
        node->addGlyphs(QPointF(0, 0), glyphs, QColor::fromRgba(group.color));
    }
    return node;
}

double LogView::lineSpacing()
{
    return QFontMetricsF(ThemeTokens::monospace(LogLineText::kKeyedPixelSize)).lineSpacing();
}

void LogView::wheelEvent(QWheelEvent* event)
{
    double dy = 0;
    if (!event->pixelDelta().isNull()) {
        dy = -event->pixelDelta().y();
    } else {
        // Three lines (or what the desktop says) for each notch of the wheel.
        dy = -event->angleDelta().y() / 120.0 * QGuiApplication::styleHints()->wheelScrollLines() * lineSpacing();
    }
    if (dy == 0) {
        event->ignore();
        return;
    }
    stopCoasting();
    scrollBy(dy);
    event->accept();
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    stopCoasting();
    m_dragging = true;
    m_dragY = event->position().y();
    m_dragTime = event->timestamp();
    m_velocity = 0;
    event->accept();
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const double y = event->position().y();
    const double dy = m_dragY - y;
    if (event->timestamp() > m_dragTime)
        m_velocity = std::clamp(dy / double(event->timestamp() - m_dragTime), -kMaxCoastVelocity, kMaxCoastVelocity);
    m_dragTime = event->timestamp();
    scrollBy(dy);
    m_dragY = y;
    event->accept();
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    // Held still before it was let go, the view stays where it was dragged to.
    if (event->timestamp() - m_dragTime <= quint64(kCoastAfterStillMs) && m_velocity != 0) {
        m_coastClock.start();
        m_coast.start();
    }
    event->accept();
}

void LogView::coast()
{
    const double elapsed = double(std::max<qint64>(1, m_coastClock.restart()));
    const double before = contentY();
    scrollBy(m_velocity * elapsed);
    const double slower = std::abs(m_velocity) - kCoastDeceleration * elapsed;
    m_velocity = slower > 0 ? std::copysign(slower, m_velocity) : 0;
    // Stopped, or against the top or the end of the log.
    if (m_velocity == 0 || contentY() == before)
        stopCoasting();
}

void LogView::stopCoasting()
{
    m_coast.stop();
    m_velocity = 0;
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    const double page = std::max(1.0, height() - lineSpacing());
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        dy = -kKeyStep;
        break;
    case Qt::Key_Down:
        dy = kKeyStep;
        break;
    case Qt::Key_PageUp:
        dy = -page;
        break;
    case Qt::Key_PageDown:
        dy = page;
        break;
    default:
        event->ignore();
        return;
    }
    stopCoasting();
    scrollBy(dy);
    event->accept();
}
