/*
 * Changes the case of first letters, for a whole text or word by word.
 */
#include "core/extensions/string_extensions.h"

#include <QStringList>

namespace CapExtension {
QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}
} // namespace CapExtension

namespace StringCasingExtension {
QString toTitleCase(const QString& text)
{
    // Empty parts are kept by the split, so the join restores leading, trailing and repeated
    // blanks.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}
} // namespace StringCasingExtension
