#include "features/logs/log_tail.h"

#include <QFile>

namespace {
// Larger appends than this are not read whole: only their tail can be kept anyway.
constexpr qint64 kMaxForwardRead = 4 * 1024 * 1024;
constexpr qint64 kBackwardBlock = 64 * 1024;
// A line longer than this is cut; a log line never needs more on screen.
constexpr int kMaxLineBytes = 16 * 1024;

QString lineText(QByteArray bytes)
{
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.size() > kMaxLineBytes)
        bytes.truncate(kMaxLineBytes);
    return QString::fromUtf8(bytes);
}
} // namespace

LogTail::LogTail(QString path, int maxLines) : m_path(std::move(path)), m_maxLines(qMax(1, maxLines)) {}

bool LogTail::poll(int* appendedOut, int* droppedOut)
{
    int appended = 0;
    int dropped = 0;
    QFile file(m_path);
    const qint64 size = file.exists() ? file.size() : 0;
    if (size < m_offset) {
        // The file was replaced or emptied: start again.
        dropped = int(m_lines.size());
        m_lines.clear();
        m_partial.clear();
        m_offset = 0;
    }
    if (size > m_offset && file.open(QIODevice::ReadOnly)) {
        if (size - m_offset > kMaxForwardRead) {
            // Far more than fits: drop what is kept and read only the end.
            dropped = int(m_lines.size());
            m_lines.clear();
            m_partial.clear();
            loadTail(file, size, appended);
        } else if (file.seek(m_offset)) {
            const QByteArray bytes = file.read(size - m_offset);
            m_offset += bytes.size();
            takeBytes(bytes, appended);
        }
    }

    // Keep the cap: the oldest lines go first, older kept lines before lines just read.
    const int excess = int(m_lines.size()) - m_maxLines;
    if (excess > 0) {
        const int kept = int(m_lines.size()) - appended;
        const int oldGone = qMin(excess, kept);
        dropped += oldGone;
        appended -= excess - oldGone;
        m_lines.erase(m_lines.begin(), m_lines.begin() + excess);
    }
    if (appendedOut)
        *appendedOut = appended;
    if (droppedOut)
        *droppedOut = dropped;
    return appended > 0 || dropped > 0;
}

void LogTail::takeBytes(const QByteArray& bytes, int& appended)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0)
            break;
        QByteArray line = m_partial + bytes.mid(start, newline - start);
        m_partial.clear();
        m_lines.push_back(lineText(std::move(line)));
        ++appended;
        start = newline + 1;
    }
    m_partial += bytes.mid(start);
    if (m_partial.size() > kMaxLineBytes * 4)
        m_partial.truncate(kMaxLineBytes * 4);
}

void LogTail::loadTail(QFile& file, qint64 end, int& appended)
{
    // Read blocks backwards until enough line breaks are in hand.
    QByteArray tail;
    qint64 pos = end;
    int breaks = 0;
    while (pos > 0 && breaks <= m_maxLines) {
        const qint64 from = qMax<qint64>(0, pos - kBackwardBlock);
        if (!file.seek(from))
            break;
        const QByteArray block = file.read(pos - from);
        breaks += int(block.count('\n'));
        tail.prepend(block);
        pos = from;
    }
    if (pos > 0) {
        // The first line is a fragment of a longer one: skip it.
        const qsizetype first = tail.indexOf('\n');
        tail.remove(0, first < 0 ? tail.size() : first + 1);
    }
    m_offset = end;
    takeBytes(tail, appended);
}
