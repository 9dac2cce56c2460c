#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>

// Follows a log file that only grows: the first read takes just the file's last lines, each
// later read only what was appended since. At most `maxLines` lines are kept. A file that
// shrinks (replaced or emptied) is read again from its start.
class LogTail {
public:
    static constexpr int kDefaultMaxLines = 5000;

    explicit LogTail(QString path, int maxLines = kDefaultMaxLines);

    // Reads what is new. True when the kept lines changed; `appended` and `dropped` tell how
    // (lines added at the end, lines removed from the front; a reset drops everything kept).
    // A missing file reads as empty.
    bool poll(int* appended = nullptr, int* dropped = nullptr);

    const std::deque<QString>& lines() const { return m_lines; }
    const QString& path() const { return m_path; }

private:
    // Appends whole lines of `bytes`, keeping an unfinished last line for the next read.
    void takeBytes(const QByteArray& bytes, int& appended);
    // Loads the last `maxLines` lines of the file, reading backwards from `end`.
    void loadTail(class QFile& file, qint64 end, int& appended);

    QString m_path;
    int m_maxLines;
    qint64 m_offset = 0;
    QByteArray m_partial;
    std::deque<QString> m_lines;
};
