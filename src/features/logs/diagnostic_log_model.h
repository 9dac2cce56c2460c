#pragma once

#include "features/logs/log_line.h"
#include "features/logs/log_tail.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFuture>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The diagnostic log as the log viewer shows it: the core's log file followed while the page
// is open (the last 5,000 lines, read as they are appended), each line parsed once for its
// colours (when first shown). Lives as long as its page; each opening starts again from the file.
// Made by QML, it begins reading the file on a worker as soon as it is made, while the rest
// of its page is built; start() takes what was read.
class DiagnosticLogModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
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
    ~DiagnosticLogModel() override;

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

    void classBegin() override;
    void componentComplete() override {}

signals:
    void stateChanged();
    void followChanged();
    // Lines were added at the end while following: the view jumps to the end.
    void jumpToEnd();

private:
    // A line is parsed when a view first asks for it: only the rows shown pay for parsing.
    // What parsing finds is kept apart, so that a row is small to make and to move.
    struct Parsed {
        std::optional<ParsedLog> log;
        QColor levelColor;
        QColor serviceColor;
    };
    struct Row {
        explicit Row(QString line) : raw(std::move(line)) {}
        QString raw;
        mutable std::unique_ptr<const Parsed> parsed;

        const Parsed& parsedOnce() const;
    };
    void setState(const QString& state, const QString& error = {});
    // Finds the file (once); false when the log directory cannot be had.
    bool openTail();

    // The outcome of one read of the file; the first read also brings its rows, made on the
    // worker.
    struct Read {
        bool changed = false;
        int appended = 0;
        int dropped = 0;
        // Held by pointer: a result is moved out of its future only when that cannot throw.
        std::unique_ptr<std::deque<Row>> rows;
    };

    std::function<QString()> m_logDirectory;
    int m_maxLines;
    std::unique_ptr<LogTail> m_tail;
    // The first read while it runs on a worker: nothing else touches m_tail until it is taken.
    QFuture<Read> m_firstRead;
    bool m_started = false;
    // Why the log directory could not be had, once that is known.
    std::optional<QString> m_openError;
    std::deque<Row> m_rows;
    QTimer m_timer;
    QString m_state = QStringLiteral("loading");
    QString m_error;
    bool m_follow = true;
};
