/*
 * Extracts the country code and a readable place name from region labels with two patterns.
 * locationName takes the text between " - " and the bracketed code, capitalises its
 * hyphen-separated words and puts the result of countryCode in front.
 */
#include "core/utils/location_parsing.h"

#include <QRegularExpression>
#include <QStringList>

namespace LocationParsing {

QString countryCode(const QString& label)
{
    static const QRegularExpression pattern(QStringLiteral("\\[([A-Z]{2})\\]"));
    const auto match = pattern.match(label);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString locationName(const QString& label)
{
    if (label.isEmpty())
        return {};
    static const QRegularExpression pattern(QStringLiteral(".+? - (.+?) \\[[A-Z]{2}\\]"));
    const auto match = pattern.match(label);
    QStringList parts = (match.hasMatch() ? match.captured(1) : QString()).split(QLatin1Char('-'));
    // Doubled hyphens or a failed match leave empty parts, which have no first character to
    // change.
    for (QString& part : parts)
        if (!part.isEmpty())
            part[0] = part[0].toUpper();
    return countryCode(label) + QLatin1Char('-') + parts.join(QLatin1Char(' '));
}

} // namespace LocationParsing
