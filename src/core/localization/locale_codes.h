#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Locale codes ("en_US", "zh_Hans"), the tags the translation table uses ("en-US",
// "zh-Hans"), the supported languages and their names.
namespace LocaleCodes {

// The tag of a text: blanks removed, "_" read as "-", empty parts dropped; the language
// in lower case; a four-letter second part taken as a script ("Hans"), while other second
// parts and third parts go to upper case; further parts kept. None for a text with no parts.
std::optional<QString> normalizeTag(const QString& text);

// "en_US" -> "en-US", "zh_Hans" -> "zh-HANS", "fa" -> "fa": language lower-cased, the
// second part upper-cased, further parts dropped.
QString toBCP47(const QString& code);

struct LanguageAndCountry {
    QString language;
    QString country;
    bool operator==(const LanguageAndCountry&) const = default;
};
// Language before the first "_", country the second "_"-part ("" when there is none).
LanguageAndCountry toLocale(const QString& code);

// The 19 supported locale codes, "en_US" first.
const QStringList& supportedLanguageCodes();

// Each language's own name, by lower-case two-letter code.
const QHash<QString, QString>& languageNames();

// The name the language picker shows for a locale code ("English" when unknown).
QString displayLanguage(const QString& code);

} // namespace LocaleCodes
