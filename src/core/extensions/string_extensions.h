#pragma once

#include <QString>

namespace CapExtension {
// The first character upper-cased, the rest unchanged ("" stays "").
QString capitalize(const QString& text);
} // namespace CapExtension

namespace StringCasingExtension {
// Title case: in each blank-separated word, the first character upper, the others
// lower; runs of blanks are kept ("hELLO  wORLD" -> "Hello  World").
QString toTitleCase(const QString& text);
} // namespace StringCasingExtension
