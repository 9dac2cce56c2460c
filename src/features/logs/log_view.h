#pragma once

#include "features/logs/log_line.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QTextLayout>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <unordered_map>

class DiagnosticLogModel;
class QAccessibleInterface;

// How one line of the log viewer reads and is coloured. A keyed line shows its level in bold
// in the level's colour, "[service duration]" in the service's colour and the message; any
// other line shows unchanged (nothing in it is read as markup).
namespace LogLineText {
// Keyed lines are set in the monospace style at 13 px, other lines at 12 px.
inline constexpr int kKeyedPixelSize = 13;
inline constexpr int kRawPixelSize = 12;
// The coloured runs of a line: (start, length, colour, bold), in order.
struct Run {
    int start;
    int length;
    QColor color;
    bool bold;
};
// The text as one string, as shown and as a screen reader reads it.
QString displayText(const LogLineEntry& entry);
// `textColor` is the colour of raw lines and of the message (the theme's primary text colour).
QList<Run> runs(const LogLineEntry& entry, const QColor& textColor);
// Lays the line out in its fonts and colours, wrapped to `width` (unbounded when not positive);
// returns its height.
double layOut(QTextLayout& layout, const LogLineEntry& entry, const QColor& textColor, double width);
} // namespace LogLineText

// The diagnostic log as one scrolling item: it lays out and draws only the lines it shows (and
// a few around them), so a log of thousands of lines costs what one screenful does. It scrolls
// by wheel, touchpad, mouse drag and keys, opens at the end of the log, and reads to a screen
// reader as a list whose visible lines are its children.
//
// Only the lines near the view are laid out, so the height of the whole log is not known. The
// follow rule needs two things: whether the log reaches more than 64 px beyond the view, and
// whether the view is less than 64 px above the end. Both are measured exactly: the lines
// next to the view are laid out until they reach that distance, unless there are more than 64
// of them (every line is at least a pixel high, so they reach it anyway). Past that the rest
// is estimated from the average height of the lines laid out, which can only add to a
// distance already beyond the threshold, so no decision of the rule depends on the estimate.
class LogView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DiagnosticLogModel* model READ model WRITE setModel NOTIFY modelChanged)
    // The colour of raw lines and of the message (the theme's primary text colour).
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The log's height (exact near the view, estimated further away) and how much of it lies
    // above the view.
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY viewportChanged)
    Q_PROPERTY(double contentY READ contentY NOTIFY viewportChanged)
    // The last line is shown in full.
    Q_PROPERTY(bool atYEnd READ atYEnd NOTIFY viewportChanged)

public:
    // How far one arrow key moves the view: about what the list this replaced travelled on
    // the flick an arrow key started.
    static constexpr double kKeyStep = 200;
    // A drag let go while moving coasts on and slows down, as a flicked list does: at most
    // this fast (pixels per millisecond), slowing by this much per millisecond, and only when
    // the pointer still moved this shortly (milliseconds) before it was let go.
    static constexpr double kMaxCoastVelocity = 2.5;
    static constexpr double kCoastDeceleration = 0.0015;
    static constexpr qint64 kCoastAfterStillMs = 50;

    explicit LogView(QQuickItem* parent = nullptr);
    ~LogView() override;

    DiagnosticLogModel* model() const { return m_model; }
    void setModel(DiagnosticLogModel* model);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    int count() const { return m_count; }
    double contentHeight();
    double contentY();
    bool atYEnd();

    // Shows the end of the log, and keeps showing it as lines arrive until the view is scrolled.
    Q_INVOKABLE void positionViewAtEnd();
    // Moves the view `dy` pixels towards the end (up when negative), within the log.
    Q_INVOKABLE void scrollBy(double dy);

    // A line shown in the view: its row in the model, its key in the view (stable while the
    // line is kept, even as older lines drop off the top) and its place.
    struct Shown {
        int row;
        qint64 key;
        double y;
        double height;
    };
    // The lines the view shows now, top to bottom.
    const QList<Shown>& shownLines();
    // The text of the line with `key`, empty when it is gone.
    QString textOf(qint64 key) const;
    // Where the line with `key` is shown, in item coordinates; empty when it is not shown.
    QRectF rectOf(qint64 key);

signals:
    void modelChanged();
    void textColorChanged();
    void countChanged();
    void viewportChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Line {
        QTextLayout layout;
        QList<LogLineText::Run> runs;
        double height = 0;
    };
    Line& line(int row);
    double heightOf(int row) { return line(row).height; }
    // Lays out what the view shows when something changed since the last time.
    void ensureLayout();
    void invalidate();
    // Forgets every laid-out line (their width or colours changed, or rows moved).
    void dropLines();
    // Rows came or went: keeps the view on the lines it showed.
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void reset();
    // The top of the view as the row and offset that put the end of the log at its bottom.
    void anchorAtEnd();
    // Leaves following the end: the view stays where it is now.
    void holdPosition();

    QPointer<DiagnosticLogModel> m_model;
    QColor m_textColor{Qt::white};
    int m_count = 0;
    // Rows dropped off the top since the last reset: a row's key is this plus its row.
    qint64 m_base = 0;
    std::unordered_map<qint64, std::unique_ptr<Line>> m_lines;

    // Where the view stands: at the end of the log, or with row m_topRow at its top, m_topOffset
    // pixels of it scrolled out.
    bool m_atEnd = true;
    int m_topRow = 0;
    double m_topOffset = 0;

    bool m_dirty = true;
    QList<Shown> m_shown;
    double m_contentY = 0;
    double m_contentHeight = 0;
    bool m_atYEnd = true;

    bool m_dragging = false;
    double m_dragY = 0;
    // The drag's last move (event time) and speed (pixels per millisecond towards the end).
    quint64 m_dragTime = 0;
    double m_velocity = 0;
    // Coasting after a drag: a step each frame, by the time since the last one.
    QTimer m_coast;
    QElapsedTimer m_coastClock;
    void coast();
    void stopCoasting();
    // The height of a keyed line's row: what a wheel notch and a page step count in.
    static double lineSpacing();

    // The screen reader's interface of the line with `key`, made when first asked for.
    QAccessibleInterface* lineInterface(qint64 key);
    // Announces that the line left the view and drops its interface.
    void forgetLineInterface(qint64 key);
    friend class LogViewAccessible;
    friend class LogLineAccessible;
    // The screen reader's interfaces of shown lines, by key.
    QHash<qint64, unsigned> m_lineInterfaces;
    // A screen reader has asked for the lines: from then on it hears of lines coming into view.
    bool m_linesRead = false;
};
