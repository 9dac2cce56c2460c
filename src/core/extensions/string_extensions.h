#pragma once

#include <QString>

namespace CapExtension {
// The first character upper-cased, the rest unchanged ("" stays "").
QString capitalize(const QString& text);
} // namespace CapExtension

namespace StringCasingExtension {
// Each blank-separated word with its first character upper-cased and the rest
// lower-cased; runs of blanks are kept ("hELLO  wORLD" -> "Hello  World").
QString toTitleCase(const QString& text);
} // namespace StringCasingExtension
