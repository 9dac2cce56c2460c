#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <span>

// The fixed design vocabulary: every colour a screen or control may use, in a dark and a
// light variant, and the text styles. Screens read these through the QML singleton `Theme`.
namespace ThemeTokens {

struct ColorPair {
    const char* name;
    QRgb dark;
    QRgb light;
};

// The semantic colour tokens (what screens read: Theme.colors.<name>).
std::span<const ColorPair> semanticColors();
// The colour-scheme roles, theme-wide values and control colours (Theme.scheme.<name>).
std::span<const ColorPair> schemeColors();

// One text style: family, weight, pixel size.
struct TextStyle {
    const char* name;
    const char* family;
    int weight;
    int pixelSize;
};
std::span<const TextStyle> textStyles();

inline constexpr const char* kSansFamily = "Urbanist";
inline constexpr const char* kMonoFamily = "IBMPlexMono";

QFont font(const TextStyle& style);
// The body style (Theme.text.bodyMedium), which most texts use.
QFont bodyFont();
// The monospace style: IBMPlexMono 400 at the given size.
QFont monospace(int pixelSize = 12);

} // namespace ThemeTokens
