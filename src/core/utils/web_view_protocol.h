#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// What the program and its web-view process say to each other over the process's standard
// input and output: one message per line, fields separated by single spaces.
//
//   program -> web-view process   "open <id> <url> <title>"   "close <id>"   "raise <id>"
//   web-view process -> program   "navigated <id> <url>"      "closed <id>"   "failed <id> <reason>"
//
// <id> is a decimal window number from 1 to 2^31-1, <url> a fully encoded link, <title> and
// <reason> UTF-8 text in percent-encoding (so neither holds a space or a line break). Both ends
// read with a bounded buffer and drop whatever does not parse.
namespace WebViewProtocol {

// The longest line either end accepts, line break excluded. Sign-in redirects carry tokens in
// their links, so this leaves room for those and nothing that could fill memory.
inline constexpr qsizetype kMaxLine = 64 * 1024;
// Titles and reasons are cut to this many characters once decoded.
inline constexpr qsizetype kMaxText = 1024;

struct Message {
    enum class Kind { open, close, navigated, closed, failed, raise };
    Kind kind = Kind::closed;
    quint32 id = 0;
    QUrl url;     // open, navigated
    QString text; // open (title), failed (reason)
};

// The line for a message, line break included.
QByteArray encode(const Message& message);
// The message of one line (without its line break); none when it is malformed: an unknown
// verb, a wrong number of fields, an id out of range, a link that is not valid (for "open",
// one that is not http or https with a host), or a byte outside printable ASCII.
std::optional<Message> decode(QByteArrayView line);

// Splits a byte stream into lines without ever holding more than kMaxLine bytes of an
// unfinished one: a longer line is dropped whole, up to and including its line break.
class LineReader {
public:
    // The complete lines that `data` finishes, in order.
    QList<QByteArray> feed(QByteArrayView data);
    // How many overlong lines were dropped so far.
    int dropped() const { return m_dropped; }

private:
    QByteArray m_partial;
    bool m_skipping = false;
    int m_dropped = 0;
};

} // namespace WebViewProtocol
