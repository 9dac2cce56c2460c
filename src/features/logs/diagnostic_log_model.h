#pragma once

#include "features/logs/log_line.h"
#include "features/logs/log_tail.h"

#include <QAbstractListModel>
#include <QColor>
#include <QQmlEngine>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The diagnostic log as the log viewer shows it: the core's log file followed while the page
// is open (the last 5,000 lines, read as they are appended), each line parsed once for its
// colours (when first shown). Lives as long as its page; each opening starts again from the file.
class DiagnosticLogModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // "loading" before the first read, "data" once lines are in hand, "error" when the log
    // directory cannot be had.
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // Whether the view keeps to the end of the list as lines arrive.
    Q_PROPERTY(bool follow READ follow NOTIFY followChanged)

public:
    enum Role {
        LineRole = Qt::UserRole + 1,
        ParsedRole,
        LevelRole,
        ServiceRole,
        DurationRole,
        MessageRole,
        LevelColorRole,
        ServiceColorRole,
        // All of the above as one LogLineEntry: a row takes its line in one assignment.
        EntryRole,
    };

    // How close to the end (in pixels) the view must stay to keep following.
    static constexpr double kFollowThreshold = 64;
    static constexpr int kPollIntervalMs = 250;

    // The program's core log file in its log directory.
    explicit DiagnosticLogModel(QObject* parent = nullptr);
    // For tests: the log directory comes from `logDirectory` (which may throw) and the file
    // is "halvix.log" in it; `maxLines` caps what is kept.
    DiagnosticLogModel(std::function<QString()> logDirectory, int maxLines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString state() const { return m_state; }
    QString errorText() const { return m_error; }
    bool follow() const { return m_follow; }

    // Starts following the file (the first read happens at once).
    Q_INVOKABLE void start();
    // Reads what was appended since the last read; the timer calls it while started.
    Q_INVOKABLE void refresh();
    // The view's scroll position changed: `contentHeight` of the list, `viewHeight` shown,
    // `contentY` the top of the view. Following turns on near the end and off further up.
    Q_INVOKABLE void scrolled(double contentHeight, double viewHeight, double contentY);
    // Hands the core's log file to the share service; failures are only logged.
    Q_INVOKABLE void share();

    // The follow rule on its own: the new flag, or none when the list is too short to scroll
    // meaningfully (the flag then stays as it is).
    static std::optional<bool> followAfterScroll(double contentHeight, double viewHeight, double contentY);

signals:
    void stateChanged();
    void followChanged();
    // Lines were added at the end while following: the view jumps to the end.
    void jumpToEnd();

private:
    // A line is parsed when a view first asks for it: only the rows shown pay for parsing.
    struct Row {
        explicit Row(QString line) : raw(std::move(line)) {}
        QString raw;
        mutable bool read = false;
        mutable std::optional<ParsedLog> parsed;
        mutable QColor levelColor;
        mutable QColor serviceColor;

        const Row& parsedOnce() const;
    };
    void setState(const QString& state, const QString& error = {});

    std::function<QString()> m_logDirectory;
    int m_maxLines;
    std::unique_ptr<LogTail> m_tail;
    std::deque<Row> m_rows;
    QTimer m_timer;
    QString m_state = QStringLiteral("loading");
    QString m_error;
    bool m_follow = true;
};
