#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <expected>

// A reader of gettext catalogues (.po text). Only what the program's catalogues use is
// understood: comments, msgctxt, msgid, msgid_plural, msgstr and msgstr[n], each with
// continuation lines and C escapes.
namespace PoReader {

struct Entry {
    QString key;
    QString text;
};

// The entries with a non-empty msgid and a single non-empty msgstr, in file order; plural
// entries and entries with an empty side are skipped. A line that is none of the above, an
// unterminated string or an unknown escape makes the whole text malformed: the error names
// the line.
std::expected<QList<Entry>, QString> parse(const QString& text);

} // namespace PoReader
