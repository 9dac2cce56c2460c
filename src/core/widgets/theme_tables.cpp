/*
 * Fills the token tables and answers lookups by name; colours can be applied again, while fonts
 * are loaded once at construction.
 */
#include "core/widgets/theme_tables.h"

QVariant ThemeColorTable::value(const QString& name) const
{
    const auto it = m_values.constFind(name);
    return it == m_values.cend() ? QVariant() : QVariant(*it);
}

void ThemeColorTable::apply(std::span<const ThemeTokens::ColorPair> pairs, bool dark)
{
    bool differs = false;
    for (const auto& pair : pairs) {
        const QColor value = QColor::fromRgba(dark ? pair.dark : pair.light);
        // A new name starts as an invalid colour, so the first fill counts as a change.
        QColor& slot = m_values[QString::fromLatin1(pair.name)];
        if (slot != value) {
            slot = value;
            differs = true;
        }
    }
    // Signalled after the loop, so QML does not read a half-updated table.
    if (differs)
        notify();
}

ThemeText::ThemeText(QObject* parent) : QObject(parent)
{
    for (const auto& style : ThemeTokens::textStyles())
        m_styles.insert(QString::fromLatin1(style.name), ThemeTokens::font(style));
}

QVariant ThemeText::value(const QString& name) const
{
    // Answered by the getters, ahead of the style table.
    if (name == QLatin1String("monospace"))
        return monospace();
    if (name == QLatin1String("logLineHeight"))
        return logLineHeight();
    const auto it = m_styles.constFind(name);
    return it == m_styles.cend() ? QVariant() : QVariant(*it);
}
