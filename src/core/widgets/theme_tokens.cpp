/*
 * Holds the colour tokens and text styles as constant tables and turns text styles into fonts.
 * Callers get the tables as read-only views, and a colour row carries its dark and light values
 * side by side, so picking the theme is left to whoever reads the row. The font functions share
 * one path: bodyFont looks up its row in the style table, monospace builds a row for the size
 * asked, and both hand it to font for the conversion. The tables never change at run time, so the
 * functions can be called in any order.
 */
#include "core/widgets/theme_tokens.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ThemeTokens {

namespace {
// QRgb packs a colour as 0xAARRGGBB, so the leading FF makes it fully opaque; 0x00FFFFFF would be
// an invisible white.
constexpr QRgb kWhite = 0xFFFFFFFF;
// Black needs its alpha spelled out too: a plain 0 is the fully transparent value that the
// "transparent" row holds.
constexpr QRgb kBlack = 0xFF000000;

// Rows are positional: name, dark value, light value. Both values have the same type, so swapping
// them still compiles and shows only on screen. textPrimary, for example, is the pale 0xFFEDEFEF
// for the dark theme and the near-black 0xFF1B1C1D for the light one. The array takes its length
// from its rows, so a new row needs no count to be updated. Screens ask for a colour by its name,
// so renaming a row means changing its readers as well.
constexpr std::array kSemantic{
    ColorPair{"textPrimary", 0xFFEDEFEF, 0xFF1B1C1D},
    ColorPair{"textSecondary", 0xFFDEDFDF, 0xFF3E464E},
    ColorPair{"textTertiary", 0xFFBFBFBF, 0xFF616569},
    ColorPair{"textDisabled", 0xFFA2A2A2, 0xFF848484},
    ColorPair{"textInverse", 0xFF1B1C1D, 0xFFF8FAFB},
    ColorPair{"textLink", 0xFFD6F6FA, 0xFF005F61},
    ColorPair{"bgElevated", 0xFF2D3136, kWhite},
    ColorPair{"bgCallout", 0xFF3E464E, 0xFFEDEFEF},
    ColorPair{"bgHover", 0xFF00353D, 0xFFF0FDFF},
    ColorPair{"bgPromo", 0xFF1B1C1D, 0xFFFCF8E8},
    ColorPair{"bgSnackbar", 0xFFD6F6FA, 0xFF00353D},
    ColorPair{"bgSnackbarError", 0xFFFF5447, 0xFFC0000E},
    ColorPair{"borderInput", 0xFF616569, 0xFFDEDFDF},
    ColorPair{"borderInputFocus", 0xFFD6F6FA, 0xFF004D57},
    ColorPair{"borderError", 0xFFFF5447, 0xFFDB1C1C},
    ColorPair{"statusSuccessText", 0xFFA2DDAF, 0xFF00531F},
    ColorPair{"statusSuccessBg", 0xFF006E2B, 0xFFD4FAD6},
    ColorPair{"statusSuccessBorder", 0xFF0A8638, 0xFF6FC087},
    ColorPair{"statusErrorText", 0xFFFFDAD5, 0xFF930008},
    ColorPair{"statusErrorBg", 0xFF930008, 0xFFFFDAD5},
    ColorPair{"statusErrorBorder", 0xFFDB1C1C, 0xFFFF8A7C},
    ColorPair{"statusInfoBg", 0xFF005F61, 0xFFD6F6FA},
    ColorPair{"statusInfoBorder", 0xFF008394, 0xFF00BDD6},
    ColorPair{"statusWarningText", 0xFFFAF1D6, 0xFFB88A00},
    ColorPair{"statusWarningBgDot", 0xFFB88A00, 0xFFFFC105},
    ColorPair{"actionToggleKnobBg", 0xFFF8FAFB, kWhite},
};

// Same row layout as kSemantic. Shared colours are written out in each row and not linked:
// focusRing and inputBorderFocus here and borderInputFocus in kSemantic all hold 0xFFD6F6FA and
// 0xFF004D57, so changing one leaves the others as they were. A row with two equal values looks
// the same in both themes. The top byte is the opacity out of 255, which matters for the few
// see-through rows: 0x1F in switchKnobShadow is 31 of 255, about 12%, and 0x8A in modalBarrier is
// 138 of 255.
constexpr std::array kScheme{
    // Colour-scheme roles.
    ColorPair{"primary", 0xFF008394, 0xFF012D2D},
    ColorPair{"onPrimary", 0xFFF8FAFB, 0xFFF8FAFB},
    ColorPair{"primaryContainer", 0xFF00353D, 0xFFF0FDFF},
    ColorPair{"onPrimaryContainer", 0xFFEDEFEF, 0xFF1B1C1D},
    ColorPair{"secondary", 0xFF009EB2, 0xFF005F61},
    ColorPair{"onSecondary", 0xFFF8FAFB, 0xFFF8FAFB},
    ColorPair{"secondaryContainer", 0xFF005F61, 0xFFD6F6FA},
    ColorPair{"onSecondaryContainer", 0xFFEDEFEF, 0xFF1B1C1D},
    ColorPair{"tertiary", 0xFF006E2B, 0xFF3DA360},
    ColorPair{"onTertiary", 0xFFF8FAFB, 0xFFF8FAFB},
    ColorPair{"tertiaryContainer", 0xFF006E2B, 0xFFD4FAD6},
    ColorPair{"onTertiaryContainer", 0xFFA2DDAF, 0xFF00531F},
    ColorPair{"error", 0xFFFF5447, 0xFFDB1C1C},
    ColorPair{"onError", 0xFFF8FAFB, 0xFFF8FAFB},
    ColorPair{"errorContainer", 0xFF930008, 0xFFFFDAD5},
    ColorPair{"onErrorContainer", 0xFFFFDAD5, 0xFF930008},
    ColorPair{"surface", 0xFF2D3136, kWhite},
    ColorPair{"onSurface", 0xFFEDEFEF, 0xFF1B1C1D},
    ColorPair{"surfaceContainer", 0xFF1B1C1D, 0xFFF8FAFB},
    ColorPair{"surfaceContainerHighest", 0xFF3E464E, 0xFFEDEFEF},
    ColorPair{"onSurfaceVariant", 0xFFDEDFDF, 0xFF3E464E},
    ColorPair{"outline", 0xFF3E464E, 0xFFEDEFEF},
    ColorPair{"outlineVariant", 0xFF616569, 0xFFDEDFDF},
    ColorPair{"background", 0xFF121212, kWhite},
    ColorPair{"onBackground", kWhite, kBlack},
    ColorPair{"scrim", kBlack, kBlack},
    // The busy overlay: the scrim at half opacity.
    ColorPair{"scrimOverlay", 0x80000000, 0x80000000},
    // Theme-wide values.
    ColorPair{"screenBackground", 0xFF1B1C1D, 0xFFF8FAFB},
    ColorPair{"hover", 0xFF00353D, 0xFFF0FDFF},
    ColorPair{"textCursor", 0xFF008394, 0xFF012D2D},
    ColorPair{"textSelection", 0xFF005F61, 0xFF008394},
    ColorPair{"textSelectionHandle", 0xFF009EB2, 0xFF005F61},
    ColorPair{"defaultText", 0xFFEDEFEF, 0xFF1B1C1D},
    // Icons take the on-surface colour unless a control says otherwise.
    ColorPair{"icon", 0xFFEDEFEF, 0xFF1B1C1D},
    ColorPair{"appBarBackground", 0xFF1B1C1D, 0xFFF8FAFB},
    ColorPair{"appBarSurfaceTint", 0xFF2D3136, kWhite},
    ColorPair{"appBarForeground", 0xFFEDEFEF, 0xFF012D2D},
    ColorPair{"card", 0xFF2D3136, kWhite},
    ColorPair{"cardBorder", 0xFF3E464E, 0xFFEDEFEF},
    ColorPair{"divider", 0xFF3E464E, 0xFFEDEFEF},
    ColorPair{"inputFill", 0xFF2D3136, kWhite},
    ColorPair{"inputLabel", 0xFFDEDFDF, 0xFF3E464E},
    ColorPair{"inputHint", 0xFFA2A2A2, 0xFFBFBFBF},
    ColorPair{"inputBorder", 0xFF616569, 0xFFDEDFDF},
    ColorPair{"inputBorderFocus", 0xFFD6F6FA, 0xFF004D57},
    ColorPair{"inputBorderError", 0xFFFF5447, 0xFFDB1C1C},
    ColorPair{"dialogBackground", 0xFF2D3136, kWhite},
    ColorPair{"dialogBorder", 0xFF616569, 0xFFDEDFDF},
    // What covers the page under a dialog or sheet: black at 54%.
    ColorPair{"modalBarrier", 0x8A000000, 0x8A000000},
    // The censored-region dialog stays light grey in both themes, so its texts keep the light
    // theme's colours (primary text, secondary text, link, hover) in both.
    ColorPair{"censoredDialogBackground", 0xFFDEDFDF, 0xFFDEDFDF},
    ColorPair{"censoredDialogText", 0xFF1B1C1D, 0xFF1B1C1D},
    ColorPair{"censoredDialogSecondaryText", 0xFF3E464E, 0xFF3E464E},
    ColorPair{"censoredDialogLink", 0xFF005F61, 0xFF005F61},
    ColorPair{"censoredDialogHover", 0xFFF0FDFF, 0xFFF0FDFF},
    // The light theme's focus outline: the dark theme's would vanish on the light grey.
    ColorPair{"censoredDialogFocusRing", 0xFF004D57, 0xFF004D57},
    ColorPair{"sheetBackground", 0xFF2D3136, kWhite},
    ColorPair{"sheetDragHandle", 0xFF848484, 0xFFBFBFBF},
    ColorPair{"listTileContent", 0xFFEDEFEF, 0xFF1B1C1D},
    ColorPair{"listTileSelectedContent", 0xFF008394, 0xFF012D2D},
    ColorPair{"listTileSelected", 0xFF00353D, 0xFFF0FDFF},
    ColorPair{"textButton", 0xFFD6F6FA, 0xFF005F61},
    ColorPair{"radioFill", 0xFFEDEFEF, 0xFF1B1C1D},
    ColorPair{"filledButton", 0xFF008394, 0xFF012D2D},
    ColorPair{"filledButtonPressed", 0xFF009EB2, 0xFF008394},
    ColorPair{"filledButtonForeground", 0xFFF8FAFB, 0xFFF8FAFB},
    // Primary button states.
    ColorPair{"primaryButtonDisabled", 0xFF616569, 0xFFEDEFEF},
    ColorPair{"primaryButtonHover", 0xFF009EB2, 0xFF004D57},
    // A primary button on the pale hover background turns a shade darker when hovered.
    ColorPair{"primaryButtonPale", 0xFFF0FDFF, 0xFFF0FDFF},
    ColorPair{"primaryButtonPaleHover", 0xFFD6F6FA, 0xFFD6F6FA},
    ColorPair{"primaryButtonDisabledBorder", 0xFFA2A2A2, 0xFFBFBFBF},
    ColorPair{"primaryButtonBorder", 0xFF616569, 0xFFEDEFEF},
    ColorPair{"primaryButtonText", 0xFFF8FAFB, 0xFFF8FAFB},
    ColorPair{"primaryButtonDisabledText", 0xFFA2A2A2, 0xFFA2A2A2},
    // Secondary button states.
    ColorPair{"secondaryButton", 0xFF1B1C1D, 0xFFF8FAFB},
    ColorPair{"secondaryButtonDisabled", 0xFF1B1C1D, 0xFFEDEFEF},
    ColorPair{"secondaryButtonHover", 0xFF3E464E, 0xFFEDEFEF},
    ColorPair{"secondaryButtonPressed", 0xFF3E464E, 0xFFEDEFEF},
    ColorPair{"secondaryButtonBorder", 0xFF848484, 0xFFA2A2A2},
    ColorPair{"secondaryButtonDisabledBorder", 0xFF616569, 0xFFBFBFBF},
    ColorPair{"secondaryButtonText", 0xFFF8FAFB, 0xFF1B1C1D},
    // Switch, status icon, spinners, links.
    ColorPair{"switchActive", 0xFF006E2B, 0xFF3DA360},
    ColorPair{"switchInactive", 0xFF616569, 0xFF616569},
    // The split-tunnelling switch is the same green in both themes.
    ColorPair{"splitTunnelingSwitchOn", 0xFF3DA360, 0xFF3DA360},
    ColorPair{"switchKnob", 0xFFF8FAFB, kWhite},
    ColorPair{"switchKnobShadow", 0x1F000000, 0x1F000000},
    ColorPair{"statusDisconnectedIcon", 0xFFDEDFDF, 0xFFDEDFDF},
    ColorPair{"loadingIndicator", 0xFF0A8638, 0xFF0A8638},
    ColorPair{"spinner", 0xFF3D454D, 0xFF3D454D},
    ColorPair{"linkTextAccent", 0xFF005F61, 0xFF005F61},
    ColorPair{"logoDefault", 0xFF012D2D, 0xFF012D2D},
    ColorPair{"logText", 0xFFDEDFDF, 0xFFDEDFDF},
    ColorPair{"monospaceDefault", kWhite, kWhite},
    ColorPair{"transparent", 0x00000000, 0x00000000},
    // The keyboard focus outline: the focused input border's colour, visible on both screens.
    ColorPair{"focusRing", 0xFFD6F6FA, 0xFF004D57},
};

// Each row gives name, family, weight, then size in pixels. Weight and size are both plain ints,
// so their order matters: 700, 56 is a bold 56-pixel face, and the reverse would compile too.
// Weights use the 100 to 900 scale, where 400 is normal, 500 medium, 600 semi-bold and 700 bold.
// The bodyMedium row must keep its name, because bodyFont searches for it.
constexpr std::array kTextStyles{
    TextStyle{"displayLarge", kSansFamily, 700, 56},
    TextStyle{"displayMedium", kSansFamily, 700, 44},
    TextStyle{"displaySmall", kSansFamily, 700, 36},
    TextStyle{"headingLarge", kSansFamily, 600, 32},
    TextStyle{"headingMedium", kSansFamily, 600, 28},
    TextStyle{"headingSmall", kSansFamily, 600, 24},
    TextStyle{"titleLarge", kSansFamily, 600, 22},
    TextStyle{"titleMedium", kSansFamily, 600, 16},
    TextStyle{"titleSmall", kSansFamily, 600, 14},
    TextStyle{"labelLarge", kSansFamily, 400, 14},
    TextStyle{"labelLargeBold", kSansFamily, 700, 14},
    TextStyle{"labelMedium", kSansFamily, 500, 12},
    TextStyle{"labelSmall", kSansFamily, 500, 10},
    TextStyle{"bodyLarge", kSansFamily, 400, 16},
    TextStyle{"bodyLargeBold", kSansFamily, 700, 16},
    TextStyle{"bodyMedium", kSansFamily, 400, 14},
    TextStyle{"bodyMediumBold", kSansFamily, 700, 14},
    TextStyle{"bodySmall", kSansFamily, 400, 12},
    TextStyle{"primaryButtonTextStyle", kSansFamily, 600, 16},
    TextStyle{"logTextStyle", kMonoFamily, 400, 10},
};
} // namespace

// The span points straight at the static table and copies nothing. It stays valid for the whole
// run, so callers may keep it or the name pointers inside it.
std::span<const ColorPair> semanticColors() { return kSemantic; }
std::span<const ColorPair> schemeColors() { return kScheme; }
std::span<const TextStyle> textStyles() { return kTextStyles; }

// Uses the family, weight and size of the style; the name plays no part, so a style made on the
// spot works as well as a table row.
QFont font(const TextStyle& style)
{
    // If the family is not available to the application, Qt quietly substitutes another font, so a
    // misspelt name gives different text and no error.
    QFont f(QString::fromLatin1(style.family));
    // Pixels, not points, keep the size independent of the screen's DPI setting. Qt requires a
    // size above zero.
    f.setPixelSize(style.pixelSize);
    // The cast works because the weights in the table equal Qt's own enum values: 600 becomes
    // QFont::DemiBold, for instance.
    f.setWeight(static_cast<QFont::Weight>(style.weight));
    return f;
}

// Reads the table instead of repeating its numbers, so an edit to the bodyMedium row reaches this
// font too. As the row stands, the result is the sans family at weight 400 and 14 pixels.
QFont bodyFont()
{
    // The string_view makes this a comparison of characters; comparing two const char* with ==
    // would compare addresses.
    const auto body =
        std::ranges::find_if(kTextStyles, [](const TextStyle& s) { return std::string_view(s.name) == "bodyMedium"; });
    // The dereference below relies on the row being found. Q_ASSERT checks that in debug builds
    // and compiles to nothing in release builds.
    Q_ASSERT(body != kTextStyles.end());
    return font(*body);
}

// The size is free because it is not tied to a table row: logTextStyle has the same family and
// weight but is fixed at 10 pixels.
QFont monospace(int pixelSize)
{
    // The temporary style lives until font returns, which is long enough since the QFont keeps its
    // own copy of the family name.
    return font(TextStyle{"monospace", kMonoFamily, 400, pixelSize});
}

} // namespace ThemeTokens
