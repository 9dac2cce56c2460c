#pragma once

#include <QString>

// Labels the location screens derive from stored texts.
namespace LocationLabels {
// The text with its first character upper-cased ("" stays "").
QString capitalize(const QString& text);
// The two capital letters of the first "[XX]" in a cloud region label, or "".
QString countryCode(const QString& label);
// A region label such as "sfo3 - san-francisco [US]" as "US-San Francisco"; "" for "".
QString locationName(const QString& label);
} // namespace LocationLabels
