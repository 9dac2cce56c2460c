/*
 * Pulls the country code and a readable place name out of region labels with regular expressions.
 */
#include "features/vpn/server_selection/location_labels.h"

#include <QRegularExpression>
#include <QStringList>

namespace LocationLabels {

QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString countryCode(const QString& label)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\[([A-Z]{2})\])"));
    const QRegularExpressionMatch m = pattern.match(label);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString locationName(const QString& label)
{
    if (label.isEmpty())
        return QString();
    static const QRegularExpression pattern(QStringLiteral(R"(.+? - (.+?) \[[A-Z]{2}\])"));
    const QRegularExpressionMatch m = pattern.match(label);
    const QString name = m.hasMatch() ? m.captured(1) : QString();
    // "san-francisco" splits into "san" and "francisco", which are capitalised and joined with a
    // space. A label the pattern does not match gives one empty part, so "[US]" yields "US-".
    QStringList parts = name.split(QLatin1Char('-'));
    for (QString& part : parts)
        part = capitalize(part);
    return countryCode(label) + QLatin1Char('-') + parts.join(QLatin1Char(' '));
}

} // namespace LocationLabels
