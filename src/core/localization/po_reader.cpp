/*
 * Reads a catalogue line by line, gathering one entry at a time in a Pending and appending it to
 * the result once the next entry begins or the text ends. Each field line names the field that
 * following quoted lines continue, and decodeQuoted turns every quoted part into plain text. The
 * first error ends the parse, and the entries read so far are not returned.
 */
#include "core/localization/po_reader.h"

#include <QStringList>

namespace PoReader {

namespace {

// The entry being read. The flags record which fields were seen, since an empty string is a legal
// value and cannot show that a field is absent.
struct Pending {
    QString keyword; // the field the last string belongs to ("msgid", "msgstr", "msgstr[0]", ...)
    QString msgid;
    QString msgstr;
    bool hasPlural = false;
    bool hasId = false;
    bool hasSingleStr = false;

    void clear() { *this = Pending(); }
};

// Decodes one quoted C string starting at `line[pos]` (the opening quote).
std::expected<QString, QString> decodeQuoted(const QString& line, qsizetype pos)
{
    // Field lines arrive here with the position just after their first space, so a second space
    // before the quote is refused.
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return std::unexpected(QStringLiteral("expected a quoted string"));
    QString out;
    qsizetype i = pos + 1;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            // An unescaped quote ends the string, and only blanks may follow it on the line.
            if (!line.mid(i + 1).trimmed().isEmpty())
                return std::unexpected(QStringLiteral("text after the closing quote"));
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out.append(c);
            ++i;
            continue;
        }
        // A backslash as the last character escapes nothing, so the string counts as unterminated.
        if (i + 1 >= line.size())
            break;
        const QChar e = line.at(i + 1);
        // Steps past the backslash and its letter now, so the octal case below continues at the
        // character after its first digit.
        i += 2;
        switch (e.unicode()) {
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case 'a': out.append(QChar(0x07)); break;
        case 'b': out.append(QChar(0x08)); break;
        case 'f': out.append(QChar(0x0c)); break;
        case 'v': out.append(QChar(0x0b)); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        case '"': out.append(QLatin1Char('"')); break;
        case '\'': out.append(QLatin1Char('\'')); break;
        case '?': out.append(QLatin1Char('?')); break;
        default:
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                int value = e.unicode() - '0';
                // Takes up to two more octal digits, three in all as in C: "\101" goes 1, 8, 65
                // and gives "A".
                for (int n = 0; n < 2 && i < line.size() && line.at(i) >= QLatin1Char('0') && line.at(i) <= QLatin1Char('7'); ++n, ++i)
                    value = value * 8 + (line.at(i).unicode() - '0');
                out.append(QChar(value));
                break;
            }
            return std::unexpected(QStringLiteral("unknown escape \\") + e);
        }
    }
    return std::unexpected(QStringLiteral("unterminated string"));
}

} // namespace

std::expected<QList<Entry>, QString> parse(const QString& text)
{
    QList<Entry> entries;
    Pending p;
    // Keeps the entry if it is complete and singular, then resets the state in either case. The
    // catalogue header, whose msgid is empty, is dropped here.
    auto finish = [&] {
        if (p.hasId && !p.hasPlural && p.hasSingleStr && !p.msgid.isEmpty() && !p.msgstr.isEmpty())
            entries.append({p.msgid, p.msgstr});
        p.clear();
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString line = lines.at(n).trimmed();
        auto fail = [&](const QString& why) {
            // The reason is inserted last, so a percent sign within it is not taken for a place
            // marker.
            return std::unexpected(QStringLiteral("line %1: %2").arg(n + 1).arg(why));
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;

        if (line.startsWith(QLatin1Char('"'))) {
            if (p.keyword.isEmpty())
                return fail(QStringLiteral("a string that belongs to no field"));
            auto s = decodeQuoted(line, 0);
            if (!s)
                return fail(s.error());
            // Continuations of contexts, plurals and "msgstr[n]" are decoded, so that errors are
            // still found, but their text is not kept.
            if (p.keyword == QLatin1String("msgid"))
                p.msgid += *s;
            else if (p.keyword == QLatin1String("msgstr"))
                p.msgstr += *s;
            continue;
        }

        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            return fail(QStringLiteral("a field without a string"));
        const QString keyword = line.left(space);
        auto s = decodeQuoted(line, space + 1);
        if (!s)
            return fail(s.error());

        if (keyword == QLatin1String("msgctxt")) {
            // The context opens a new entry, so the previous one is closed first; finish clears
            // the state, and a keyword set before it would be lost.
            finish();
            p.keyword = keyword;
        } else if (keyword == QLatin1String("msgid")) {
            // Without a context in between, a second msgid is the sign that the previous entry has
            // ended; blank lines do not end one.
            if (p.hasId)
                finish();
            p.hasId = true;
            p.keyword = keyword;
            p.msgid = *s;
        } else if (keyword == QLatin1String("msgid_plural")) {
            if (!p.hasId)
                return fail(QStringLiteral("msgid_plural without msgid"));
            p.hasPlural = true;
            p.keyword = keyword;
        } else if (keyword == QLatin1String("msgstr")) {
            // A second msgstr for the same msgid is refused as well, rather than replacing the
            // first.
            if (!p.hasId || p.hasSingleStr)
                return fail(QStringLiteral("msgstr without msgid"));
            p.hasSingleStr = true;
            p.keyword = keyword;
            p.msgstr = *s;
        } else if (keyword.startsWith(QLatin1String("msgstr["))) {
            if (!p.hasId)
                return fail(QStringLiteral("msgstr without msgid"));
            p.keyword = keyword;
        } else {
            return fail(QStringLiteral("unknown field ") + keyword);
        }
    }
    // No further msgid follows the last entry, so without this call it would be lost.
    finish();
    return entries;
}

} // namespace PoReader
