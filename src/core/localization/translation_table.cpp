/*
 * Stores the texts of each key as a short list of tag and text pairs, and searches that list in
 * widening steps. A lookup tries the exact tag, then shorter forms of it, then relatives that
 * share its leading parts, then the default tag. Insertion order decides between equal relatives.
 */
#include "core/localization/translation_table.h"

#include <algorithm>

#include <QStringList>

namespace {
// Null means no such tag, which keeps an empty text distinct. The pointer leads into the list and
// is valid only while that is unchanged.
const QString* textUnder(const QList<QPair<QString, QString>>& texts, const QString& tag)
{
    for (const auto& [t, text] : texts)
        if (t == tag)
            return &text;
    return nullptr;
}
} // namespace

void TranslationTable::add(const QString& tag, const QList<QPair<QString, QString>>& texts)
{
    for (const auto& [key, text] : texts) {
        auto& byTag = m_texts[key];
        bool replaced = false;
        for (auto& entry : byTag) {
            if (entry.first == tag) {
                // Replacing in place keeps the entry's position, and so its rank among relatives.
                entry.second = text;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            byTag.append({tag, text});
    }
}

bool TranslationTable::isTextOf(const QString& key, const QString& text) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd())
        return false;
    return std::any_of(it->begin(), it->end(), [&text](const auto& entry) { return entry.second == text; });
}

QString TranslationTable::lookup(const QString& key, const QString& requestedTag) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd())
        return key;
    const auto& texts = *it;

    if (const QString* exact = textUnder(texts, requestedTag))
        return *exact;

    const QStringList parts = requestedTag.split(QLatin1Char('-'));
    for (qsizetype n = parts.size() - 1; n >= 1; --n) {
        if (const QString* shorter = textUnder(texts, parts.first(n).join(QLatin1Char('-'))))
            return *shorter;
    }

    // Any text of the same language, the closest match first.
    for (qsizetype n = parts.size(); n >= 1; --n) {
        // For "zh-TW" with only "zh-Hans" and "zh-Hant" stored, two parts match nothing; one part
        // matches both, and the first added wins.
        for (const auto& [tag, text] : texts) {
            const QStringList tagParts = tag.split(QLatin1Char('-'));
            // The size check comes first because first(n) needs at least n parts.
            if (tagParts.size() >= n && tagParts.first(n) == parts.first(n))
                return text;
        }
    }

    if (const QString* fallback = textUnder(texts, m_defaultTag))
        return *fallback;
    return key;
}
