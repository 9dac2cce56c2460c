/*
 * Turns messages into lines and lines back into messages, and cuts a byte stream into such lines.
 * A receiver passes raw bytes to `LineReader::feed` and each finished line to `decode`, which
 * checks length, characters, verb, field count, id and link in turn and gives up at the first that
 * fails. Free text is percent-encoded on the way out and cut and cleaned on the way in, so the
 * space can serve as the only separator.
 */
#include "core/utils/web_view_protocol.h"

#include <limits>

namespace WebViewProtocol {

namespace {

QByteArray verbOf(Message::Kind kind)
{
    switch (kind) {
    case Message::Kind::open: return "open";
    case Message::Kind::close: return "close";
    case Message::Kind::navigated: return "navigated";
    case Message::Kind::closed: return "closed";
    case Message::Kind::failed: return "failed";
    case Message::Kind::raise: return "raise";
    }
    return {};
}

std::optional<Message::Kind> kindOf(QByteArrayView verb)
{
    // Searches the verbs of `verbOf`, so the spelling stands in one place. A new kind must be
    // added to this list too, or its lines are refused.
    for (auto kind : {Message::Kind::open, Message::Kind::close, Message::Kind::navigated, Message::Kind::closed,
                      Message::Kind::failed, Message::Kind::raise})
        if (verb == verbOf(kind))
            return kind;
    return std::nullopt;
}

// Percent-encoded so that the text never holds a space or a line break.
QByteArray encodeText(const QString& text) { return text.left(kMaxText).toUtf8().toPercentEncoding(); }

QString decodeText(QByteArrayView field)
{
    QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(field.toByteArray()));
    if (text.size() > kMaxText) {
        text.truncate(kMaxText);
        // The cut can fall between the two halves of a surrogate pair; the lone first half is
        // removed, leaving 1023 units instead of 1024.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    // Titles and reasons end up in window titles and log lines: no control characters there.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

std::optional<quint32> idOf(QByteArrayView field)
{
    // Ten digits are enough for 2147483647 and cannot overflow the 64-bit sum. 2147483648 also has
    // ten digits and is refused by the range check below.
    if (field.isEmpty() || field.size() > 10)
        return std::nullopt;
    quint64 value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    if (value == 0 || value > quint64(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return quint32(value);
}

std::optional<QUrl> linkOf(QByteArrayView field, bool webOnly)
{
    if (field.isEmpty())
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(field.toByteArray(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    if (webOnly
        && ((url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || url.host().isEmpty()))
        return std::nullopt;
    return url;
}

bool printable(QByteArrayView line)
{
    // Bytes from 0x80 up fail whether `char` is signed or not: as negative values they are below
    // 0x20, otherwise above 0x7e.
    for (char c : line)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

} // namespace

QByteArray encode(const Message& message)
{
    QByteArray line = verbOf(message.kind) + ' ' + QByteArray::number(message.id);
    switch (message.kind) {
    case Message::Kind::open:
        // The space before the title is written even when the title is empty, so the line still
        // splits into the four fields `decode` expects.
        line += ' ' + message.url.toEncoded(QUrl::FullyEncoded) + ' ' + encodeText(message.text);
        break;
    case Message::Kind::navigated: line += ' ' + message.url.toEncoded(QUrl::FullyEncoded); break;
    case Message::Kind::failed: line += ' ' + encodeText(message.text); break;
    case Message::Kind::close:
    case Message::Kind::closed:
    case Message::Kind::raise: break;
    }
    return line + '\n';
}

std::optional<Message> decode(QByteArrayView line)
{
    if (line.size() > kMaxLine || !printable(line))
        return std::nullopt;
    // Empty parts are kept, so a doubled space yields an extra field and the count check refuses
    // the line.
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    const auto kind = kindOf(fields.value(0));
    if (!kind)
        return std::nullopt;
    // Counts include the verb and the id: open has verb, id, link and title, hence 4. Indexed by
    // the enum's value, so a change to the order of `Message::Kind` must be made here as well.
    static constexpr int kFields[] = {4, 2, 3, 2, 3, 2}; // in the order of Message::Kind
    if (fields.size() != kFields[int(*kind)])
        return std::nullopt;
    const auto id = idOf(fields.at(1));
    if (!id)
        return std::nullopt;
    Message message;
    message.kind = *kind;
    message.id = *id;
    switch (*kind) {
    case Message::Kind::open:
    case Message::Kind::navigated: {
        // The web-view process opens nothing but web pages; where a page then leads is the
        // page's business, and the flows judge the links they are told about.
        const auto url = linkOf(fields.at(2), *kind == Message::Kind::open);
        if (!url)
            return std::nullopt;
        message.url = *url;
        if (*kind == Message::Kind::open)
            message.text = decodeText(fields.at(3));
        break;
    }
    case Message::Kind::failed: message.text = decodeText(fields.at(2)); break;
    case Message::Kind::close:
    case Message::Kind::closed:
    case Message::Kind::raise: break;
    }
    return message;
}

// Keeps the unfinished tail between calls: "ab" returns nothing, then "c", a line break and "d"
// return "abc" and leave "d" waiting.
QList<QByteArray> LineReader::feed(QByteArrayView data)
{
    QList<QByteArray> lines;
    while (!data.isEmpty()) {
        const qsizetype end = data.indexOf('\n');
        const QByteArrayView piece = end < 0 ? data : data.first(end);
        data = end < 0 ? QByteArrayView() : data.sliced(end + 1);
        if (m_skipping) {
            // The rest of an overlong line: thrown away up to its line break.
            if (end >= 0)
                m_skipping = false;
            continue;
        }
        // Checked before appending, so the buffer never grows past the limit. Skipping starts only
        // if the line break is not in this data; otherwise the next line begins right after it.
        if (m_partial.size() + piece.size() > kMaxLine) {
            m_partial.clear();
            m_partial.squeeze();
            ++m_dropped;
            m_skipping = end < 0;
            continue;
        }
        m_partial.append(piece);
        if (end >= 0) {
            lines.append(std::exchange(m_partial, QByteArray()));
        }
    }
    return lines;
}

} // namespace WebViewProtocol
