#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// Every known text by key and locale tag, in the order the texts were added, with the
// fallbacks from a requested tag to the nearest text of the same language and then to
// the default tag.
class TranslationTable {
public:
    explicit TranslationTable(QString defaultTag = QStringLiteral("en-US")) : m_defaultTag(std::move(defaultTag)) {}

    // Adds (or replaces) the text of each key under `tag`, compared as written.
    void add(const QString& tag, const QList<QPair<QString, QString>>& texts);

    // The text of `key` for `requestedTag`; the key itself when no text fits.
    QString lookup(const QString& key, const QString& requestedTag) const;

    bool contains(const QString& key) const { return m_texts.contains(key); }
    // Whether `text` is the text of `key` in some language.
    bool isTextOf(const QString& key, const QString& text) const;
    const QString& defaultTag() const { return m_defaultTag; }
    void clear() { m_texts.clear(); }

private:
    QString m_defaultTag;
    // key -> (tag, text) in insertion order
    QHash<QString, QList<QPair<QString, QString>>> m_texts;
};
