/*
 * Finds the system's name by parsing the KEY=value lines of the first os-release file that opens.
 * When none opens, empty text goes through the same parser, so both fields come out as "Linux".
 */
#include "core/utils/device_utils.h"

#include <QFile>
#include <QHash>
#include <QStringList>

namespace DeviceUtils {

namespace {
// Values may be quoted with " or ' and use shell-style backslash escapes.
QString unquote(const QString& raw)
{
    QString v = raw.trimmed();
    // The length check keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v.at(i) == QLatin1Char('\\') && i + 1 < v.size())
            ++i;
        out.append(v.at(i));
    }
    return out;
}
} // namespace

DeviceAndModel parseOsRelease(const QString& text)
{
    QHash<QString, QString> values;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and lines with an empty key (0). A repeated key keeps its
        // last value.
        if (eq > 0)
            values.insert(trimmed.left(eq), unquote(trimmed.mid(eq + 1)));
    }
    const QString fallback = QStringLiteral("Linux");
    const QString name = values.value(QStringLiteral("NAME"));
    const QString pretty = values.value(QStringLiteral("PRETTY_NAME"));
    return {name.isEmpty() ? fallback : name, pretty.isEmpty() ? fallback : pretty};
}

DeviceAndModel getDeviceAndModel()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return parseOsRelease(QString::fromUtf8(file.readAll()));
    }
    return parseOsRelease(QString());
}

} // namespace DeviceUtils
