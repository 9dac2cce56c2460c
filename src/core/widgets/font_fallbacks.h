#pragma once

#include <QString>
#include <QStringList>

// Urbanist and IBM Plex Mono draw Latin only. Every other script of the supported languages
// falls back to a Noto face of the same design weight range, in an order fixed per language
// so that Chinese gets the Simplified or Traditional glyph forms its readers expect.
namespace FontFallbacks {

// The fallback families for `localeCode` ("zh_Hant", "ru_RU", ...), in the order tried.
QStringList familiesFor(const QString& localeCode);

// Makes the kit's families fall back to `familiesFor(localeCode)`. Does nothing when the
// order is the one already in force; otherwise Qt's font caches are dropped so that text
// already shown picks the new faces at its next layout.
void apply(const QString& localeCode);

} // namespace FontFallbacks
