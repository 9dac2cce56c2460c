#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <expected>

// Parses our gettext catalogues without linking gettext. It handles the subset our .po
// files use (comments, msgctxt, msgid, msgid_plural, msgstr[n], continued strings, C escapes)
// and rejects anything else rather than guess.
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
