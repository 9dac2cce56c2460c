/*
 * Reads KEY=VALUE settings into one table shared by the whole process. load checks the file and
 * passes its text to parse, which splits the lines and uses unquote on the values; value then
 * looks keys up in the table.
 */
#include "core/common/app_secrets.h"

#include <QFile>

namespace {
QHash<QString, QString>& values()
{
    static QHash<QString, QString> v;
    return v;
}

// A quoted value is what lies between its quotes; a comment may follow the closing quote
// (`KEY="v" # note`). A value whose quote is never closed is taken as written.
QString unquote(const QString& v)
{
    if (v.size() < 2 || (v.front() != QLatin1Char('"') && v.front() != QLatin1Char('\'')))
        return v;
    const qsizetype close = v.indexOf(v.front(), 1);
    if (close < 0)
        return v;
    // Only a comment may follow the closing quote: "v" # note gives v, but "a" b is returned
    // whole, quotes included.
    const QString rest = v.mid(close + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('#')))
        return v;
    return v.mid(1, close - 1);
}
} // namespace

QHash<QString, QString> AppSecrets::parse(const QString& text)
{
    QHash<QString, QString> out;
    const auto lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also removes the carriage return of Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        // Splits at the first "=", so A=b=c gives the value b=c. A line with nothing before the
        // sign is skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // An unquoted value ends at a comment.
        if (!value.startsWith(QLatin1Char('"')) && !value.startsWith(QLatin1Char('\''))) {
            // The blank is part of the mark, so a value such as a#b stays whole.
            const int hash = value.indexOf(QLatin1String(" #"));
            if (hash >= 0)
                value = value.left(hash).trimmed();
        }
        // A key given twice keeps its last value.
        out.insert(key, unquote(value));
    }
    return out;
}

void AppSecrets::load(const QString& path)
{
    // Cleared before any check can throw, so a failed load leaves no old settings behind.
    values().clear();
    QFile file(path);
    if (!file.exists())
        throw AppSecretsError(("File not found: " + path).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw AppSecretsError(("Cannot read " + path + ": " + file.errorString()).toStdString());
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().isEmpty())
        throw AppSecretsError(("The settings file is empty: " + path).toStdString());
    values() = parse(text);
}

QString AppSecrets::value(const QString& key) { return values().value(key); }

void AppSecrets::clear() { values().clear(); }
