/*
 * Keeps colours and fonts in hashes keyed by token name and shows them to QML as read-only typed
 * properties. For colours, Theme calls apply() with a list of light and dark pairs; the base class
 * stores the chosen side, and notify() in the subclass emits changed(), upon which QML bindings
 * call the getters again. Fonts are loaded once and have no change signal. The name is the only
 * tie between a getter and its entry: a misspelled one still compiles and yields an invalid colour
 * or a default font.
 */
#pragma once

#include "core/widgets/theme_tokens.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <span>

// The token tables that Theme hands to QML, one typed property per token, so that qmllint
// and the QML compiler know each name and its type. The values come from ThemeTokens; the
// names here must match its tables; the theme's unit test checks that each token has its property.

// The values of one colour table under the brightness in force.
class ThemeColorTable : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A token's colour by name, invalid for a name the table does not hold.
    QVariant value(const QString& name) const;
    // Theme::color() asks this of the semantic table to decide which table answers. It is false
    // for any name until apply() has run, as the hash starts empty.
    bool contains(const QString& name) const { return m_values.contains(name); }
    // Takes every colour of `pairs` for the brightness; tells QML once when any changed.
    void apply(std::span<const ThemeTokens::ColorPair> pairs, bool dark);

protected:
    // The lookup behind the typed getters. A name the table lacks gives a default-constructed
    // QColor, which is invalid, where value() gives an invalid QVariant. The view lets getters
    // pass plain u"" literals; the hash needs a QString, so one is built for each read.
    QColor color(QStringView name) const { return m_values.value(name.toString()); }
    // Left to the subclasses because each declares the changed() signal that its own properties
    // name. apply() calls it at most once per run, after all colours are stored, so an
    // implementation may let readers look up any token at once.
    virtual void notify() = 0;

private:
    // One colour per name, that of the last apply(); the other brightness is not kept, so a switch
    // has to go through apply() again with the full list. Entries are added or overwritten but not
    // removed.
    QHash<QString, QColor> m_values;
};

// The semantic colours (Theme.colors.<name>).
class ThemeColors : public ThemeColorTable {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY changed)
    Q_PROPERTY(QColor textDisabled READ textDisabled NOTIFY changed)
    Q_PROPERTY(QColor textInverse READ textInverse NOTIFY changed)
    Q_PROPERTY(QColor textLink READ textLink NOTIFY changed)
    Q_PROPERTY(QColor bgElevated READ bgElevated NOTIFY changed)
    Q_PROPERTY(QColor bgCallout READ bgCallout NOTIFY changed)
    Q_PROPERTY(QColor bgHover READ bgHover NOTIFY changed)
    Q_PROPERTY(QColor bgPromo READ bgPromo NOTIFY changed)
    Q_PROPERTY(QColor bgSnackbar READ bgSnackbar NOTIFY changed)
    Q_PROPERTY(QColor bgSnackbarError READ bgSnackbarError NOTIFY changed)
    Q_PROPERTY(QColor borderInput READ borderInput NOTIFY changed)
    Q_PROPERTY(QColor borderInputFocus READ borderInputFocus NOTIFY changed)
    Q_PROPERTY(QColor borderError READ borderError NOTIFY changed)
    Q_PROPERTY(QColor statusSuccessText READ statusSuccessText NOTIFY changed)
    Q_PROPERTY(QColor statusSuccessBg READ statusSuccessBg NOTIFY changed)
    Q_PROPERTY(QColor statusSuccessBorder READ statusSuccessBorder NOTIFY changed)
    Q_PROPERTY(QColor statusErrorText READ statusErrorText NOTIFY changed)
    Q_PROPERTY(QColor statusErrorBg READ statusErrorBg NOTIFY changed)
    Q_PROPERTY(QColor statusErrorBorder READ statusErrorBorder NOTIFY changed)
    Q_PROPERTY(QColor statusInfoBg READ statusInfoBg NOTIFY changed)
    Q_PROPERTY(QColor statusInfoBorder READ statusInfoBorder NOTIFY changed)
    Q_PROPERTY(QColor statusWarningText READ statusWarningText NOTIFY changed)
    Q_PROPERTY(QColor statusWarningBgDot READ statusWarningBgDot NOTIFY changed)
    Q_PROPERTY(QColor actionToggleKnobBg READ actionToggleKnobBg NOTIFY changed)

public:
    using ThemeColorTable::ThemeColorTable;

    // The getters from here to actionToggleKnobBg hold no copy and read the hash afresh. On a
    // switch from light to dark, apply() writes the pair's dark value under "textPrimary",
    // changed() fires, and a binding that calls this gets the dark colour. A new token needs an
    // entry in ThemeTokens::semanticColors(), a Q_PROPERTY with NOTIFY changed and a getter whose
    // literal is spelled exactly like the entry.
    QColor textPrimary() const { return color(u"textPrimary"); }
    QColor textSecondary() const { return color(u"textSecondary"); }
    QColor textTertiary() const { return color(u"textTertiary"); }
    QColor textDisabled() const { return color(u"textDisabled"); }
    QColor textInverse() const { return color(u"textInverse"); }
    QColor textLink() const { return color(u"textLink"); }
    QColor bgElevated() const { return color(u"bgElevated"); }
    QColor bgCallout() const { return color(u"bgCallout"); }
    QColor bgHover() const { return color(u"bgHover"); }
    QColor bgPromo() const { return color(u"bgPromo"); }
    QColor bgSnackbar() const { return color(u"bgSnackbar"); }
    // An entry of its own, not worked out from bgSnackbar, so editing one pair leaves the other
    // alone.
    QColor bgSnackbarError() const { return color(u"bgSnackbarError"); }
    // The table knows nothing of a control's state: the resting, focus and error borders are
    // independent entries, and whoever reads them picks one.
    QColor borderInput() const { return color(u"borderInput"); }
    QColor borderInputFocus() const { return color(u"borderInputFocus"); }
    QColor borderError() const { return color(u"borderError"); }
    QColor statusSuccessText() const { return color(u"statusSuccessText"); }
    QColor statusSuccessBg() const { return color(u"statusSuccessBg"); }
    QColor statusSuccessBorder() const { return color(u"statusSuccessBorder"); }
    QColor statusErrorText() const { return color(u"statusErrorText"); }
    QColor statusErrorBg() const { return color(u"statusErrorBg"); }
    QColor statusErrorBorder() const { return color(u"statusErrorBorder"); }
    // The status groups are not uniform. Success and error have text, background and border; info
    // has no text colour and warning has no border, so a name made up by pattern, such as
    // statusInfoText, has no property.
    QColor statusInfoBg() const { return color(u"statusInfoBg"); }
    QColor statusInfoBorder() const { return color(u"statusInfoBorder"); }
    QColor statusWarningText() const { return color(u"statusWarningText"); }
    QColor statusWarningBgDot() const { return color(u"statusWarningBgDot"); }
    // Theme.color("actionToggleKnobBg") reaches the same hash entry through contains() and value()
    // instead of this getter.
    QColor actionToggleKnobBg() const { return color(u"actionToggleKnobBg"); }

signals:
    // One signal for the whole table: a single changed colour makes QML read again whatever it has
    // bound here, changed or not. Bindings to ThemeScheme are not touched, as that class has its
    // own signal.
    void changed();

private:
    // Private, yet apply() reaches it, because access is checked against the protected declaration
    // in the base class.
    void notify() override { emit changed(); }
};

// The scheme roles, theme-wide values and control colours (Theme.scheme.<name>).
class ThemeScheme : public ThemeColorTable {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)
    Q_PROPERTY(QColor scrimOverlay READ scrimOverlay NOTIFY changed)
    Q_PROPERTY(QColor screenBackground READ screenBackground NOTIFY changed)
    Q_PROPERTY(QColor hover READ hover NOTIFY changed)
    Q_PROPERTY(QColor textCursor READ textCursor NOTIFY changed)
    Q_PROPERTY(QColor textSelection READ textSelection NOTIFY changed)
    Q_PROPERTY(QColor textSelectionHandle READ textSelectionHandle NOTIFY changed)
    Q_PROPERTY(QColor defaultText READ defaultText NOTIFY changed)
    Q_PROPERTY(QColor icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY changed)
    Q_PROPERTY(QColor appBarSurfaceTint READ appBarSurfaceTint NOTIFY changed)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY changed)
    Q_PROPERTY(QColor inputLabel READ inputLabel NOTIFY changed)
    Q_PROPERTY(QColor inputHint READ inputHint NOTIFY changed)
    Q_PROPERTY(QColor inputBorder READ inputBorder NOTIFY changed)
    Q_PROPERTY(QColor inputBorderFocus READ inputBorderFocus NOTIFY changed)
    Q_PROPERTY(QColor inputBorderError READ inputBorderError NOTIFY changed)
    Q_PROPERTY(QColor dialogBackground READ dialogBackground NOTIFY changed)
    Q_PROPERTY(QColor dialogBorder READ dialogBorder NOTIFY changed)
    Q_PROPERTY(QColor modalBarrier READ modalBarrier NOTIFY changed)
    Q_PROPERTY(QColor censoredDialogBackground READ censoredDialogBackground NOTIFY changed)
    Q_PROPERTY(QColor censoredDialogText READ censoredDialogText NOTIFY changed)
    Q_PROPERTY(QColor censoredDialogSecondaryText READ censoredDialogSecondaryText NOTIFY changed)
    Q_PROPERTY(QColor censoredDialogLink READ censoredDialogLink NOTIFY changed)
    Q_PROPERTY(QColor censoredDialogHover READ censoredDialogHover NOTIFY changed)
    Q_PROPERTY(QColor censoredDialogFocusRing READ censoredDialogFocusRing NOTIFY changed)
    Q_PROPERTY(QColor sheetBackground READ sheetBackground NOTIFY changed)
    Q_PROPERTY(QColor sheetDragHandle READ sheetDragHandle NOTIFY changed)
    Q_PROPERTY(QColor listTileContent READ listTileContent NOTIFY changed)
    Q_PROPERTY(QColor listTileSelectedContent READ listTileSelectedContent NOTIFY changed)
    Q_PROPERTY(QColor listTileSelected READ listTileSelected NOTIFY changed)
    Q_PROPERTY(QColor textButton READ textButton NOTIFY changed)
    Q_PROPERTY(QColor radioFill READ radioFill NOTIFY changed)
    Q_PROPERTY(QColor filledButton READ filledButton NOTIFY changed)
    Q_PROPERTY(QColor filledButtonPressed READ filledButtonPressed NOTIFY changed)
    Q_PROPERTY(QColor filledButtonForeground READ filledButtonForeground NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonDisabled READ primaryButtonDisabled NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonHover READ primaryButtonHover NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonPale READ primaryButtonPale NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonPaleHover READ primaryButtonPaleHover NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonDisabledBorder READ primaryButtonDisabledBorder NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonBorder READ primaryButtonBorder NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonText READ primaryButtonText NOTIFY changed)
    Q_PROPERTY(QColor primaryButtonDisabledText READ primaryButtonDisabledText NOTIFY changed)
    Q_PROPERTY(QColor secondaryButton READ secondaryButton NOTIFY changed)
    Q_PROPERTY(QColor secondaryButtonDisabled READ secondaryButtonDisabled NOTIFY changed)
    Q_PROPERTY(QColor secondaryButtonHover READ secondaryButtonHover NOTIFY changed)
    Q_PROPERTY(QColor secondaryButtonPressed READ secondaryButtonPressed NOTIFY changed)
    Q_PROPERTY(QColor secondaryButtonBorder READ secondaryButtonBorder NOTIFY changed)
    Q_PROPERTY(QColor secondaryButtonDisabledBorder READ secondaryButtonDisabledBorder NOTIFY changed)
    Q_PROPERTY(QColor secondaryButtonText READ secondaryButtonText NOTIFY changed)
    Q_PROPERTY(QColor switchActive READ switchActive NOTIFY changed)
    Q_PROPERTY(QColor switchInactive READ switchInactive NOTIFY changed)
    Q_PROPERTY(QColor splitTunnelingSwitchOn READ splitTunnelingSwitchOn NOTIFY changed)
    Q_PROPERTY(QColor switchKnob READ switchKnob NOTIFY changed)
    Q_PROPERTY(QColor switchKnobShadow READ switchKnobShadow NOTIFY changed)
    Q_PROPERTY(QColor statusDisconnectedIcon READ statusDisconnectedIcon NOTIFY changed)
    Q_PROPERTY(QColor loadingIndicator READ loadingIndicator NOTIFY changed)
    Q_PROPERTY(QColor spinner READ spinner NOTIFY changed)
    Q_PROPERTY(QColor linkTextAccent READ linkTextAccent NOTIFY changed)
    Q_PROPERTY(QColor logoDefault READ logoDefault NOTIFY changed)
    Q_PROPERTY(QColor logText READ logText NOTIFY changed)
    Q_PROPERTY(QColor monospaceDefault READ monospaceDefault NOTIFY changed)
    Q_PROPERTY(QColor transparent READ transparent NOTIFY changed)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)

public:
    using ThemeColorTable::ThemeColorTable;

    // These getters work like those of ThemeColors, but on a separate hash that Theme fills from
    // ThemeTokens::schemeColors(). Should both tables hold the same name, each getter keeps its
    // own value, while Theme::color() returns the semantic one.
    QColor primary() const { return color(u"primary"); }
    // Names made of "on" and a capital look like signal handlers in QML. They are ordinary
    // properties without a setter, so they are read in expressions and not assigned.
    QColor onPrimary() const { return color(u"onPrimary"); }
    QColor primaryContainer() const { return color(u"primaryContainer"); }
    QColor onPrimaryContainer() const { return color(u"onPrimaryContainer"); }
    QColor secondary() const { return color(u"secondary"); }
    QColor onSecondary() const { return color(u"onSecondary"); }
    QColor secondaryContainer() const { return color(u"secondaryContainer"); }
    QColor onSecondaryContainer() const { return color(u"onSecondaryContainer"); }
    QColor tertiary() const { return color(u"tertiary"); }
    QColor onTertiary() const { return color(u"onTertiary"); }
    QColor tertiaryContainer() const { return color(u"tertiaryContainer"); }
    QColor onTertiaryContainer() const { return color(u"onTertiaryContainer"); }
    QColor error() const { return color(u"error"); }
    QColor onError() const { return color(u"onError"); }
    QColor errorContainer() const { return color(u"errorContainer"); }
    QColor onErrorContainer() const { return color(u"onErrorContainer"); }
    // No role is computed from another: a new surface pair does not move surfaceContainer,
    // surfaceContainerHighest or onSurface, which have to be edited with it.
    QColor surface() const { return color(u"surface"); }
    QColor onSurface() const { return color(u"onSurface"); }
    QColor surfaceContainer() const { return color(u"surfaceContainer"); }
    QColor surfaceContainerHighest() const { return color(u"surfaceContainerHighest"); }
    QColor onSurfaceVariant() const { return color(u"onSurfaceVariant"); }
    QColor outline() const { return color(u"outline"); }
    QColor outlineVariant() const { return color(u"outlineVariant"); }
    QColor background() const { return color(u"background"); }
    QColor onBackground() const { return color(u"onBackground"); }
    // apply() builds colours with QColor::fromRgba, which keeps the alpha, so a translucent entry
    // stays translucent: a value of 0x80000000 would read back as black with alpha 128.
    QColor scrim() const { return color(u"scrim"); }
    QColor scrimOverlay() const { return color(u"scrimOverlay"); }
    QColor screenBackground() const { return color(u"screenBackground"); }
    QColor hover() const { return color(u"hover"); }
    QColor textCursor() const { return color(u"textCursor"); }
    QColor textSelection() const { return color(u"textSelection"); }
    QColor textSelectionHandle() const { return color(u"textSelectionHandle"); }
    QColor defaultText() const { return color(u"defaultText"); }
    QColor icon() const { return color(u"icon"); }
    QColor appBarBackground() const { return color(u"appBarBackground"); }
    QColor appBarSurfaceTint() const { return color(u"appBarSurfaceTint"); }
    QColor appBarForeground() const { return color(u"appBarForeground"); }
    QColor card() const { return color(u"card"); }
    QColor cardBorder() const { return color(u"cardBorder"); }
    // When the semantic table has no "divider", Theme::color("divider") falls through to this
    // table and gives the same colour as this getter.
    QColor divider() const { return color(u"divider"); }
    QColor inputFill() const { return color(u"inputFill"); }
    QColor inputLabel() const { return color(u"inputLabel"); }
    QColor inputHint() const { return color(u"inputHint"); }
    // Easily mixed up with borderInput, borderInputFocus and borderError of ThemeColors, whose
    // words are swapped. They are separate entries in separate tables, and changing one set does
    // not change the other.
    QColor inputBorder() const { return color(u"inputBorder"); }
    QColor inputBorderFocus() const { return color(u"inputBorderFocus"); }
    QColor inputBorderError() const { return color(u"inputBorderError"); }
    QColor dialogBackground() const { return color(u"dialogBackground"); }
    QColor dialogBorder() const { return color(u"dialogBorder"); }
    QColor modalBarrier() const { return color(u"modalBarrier"); }
    // This dialog has its own background, texts, link, hover and focus ring, so edits to
    // dialogBackground, defaultText or focusRing do not reach it.
    QColor censoredDialogBackground() const { return color(u"censoredDialogBackground"); }
    QColor censoredDialogText() const { return color(u"censoredDialogText"); }
    QColor censoredDialogSecondaryText() const { return color(u"censoredDialogSecondaryText"); }
    QColor censoredDialogLink() const { return color(u"censoredDialogLink"); }
    QColor censoredDialogHover() const { return color(u"censoredDialogHover"); }
    QColor censoredDialogFocusRing() const { return color(u"censoredDialogFocusRing"); }
    QColor sheetBackground() const { return color(u"sheetBackground"); }
    QColor sheetDragHandle() const { return color(u"sheetDragHandle"); }
    QColor listTileContent() const { return color(u"listTileContent"); }
    // Differs from listTileSelected by its ending only. Both are valid keys, so a shortened
    // literal here would give a wrong colour rather than an invalid one, which is harder to
    // notice.
    QColor listTileSelectedContent() const { return color(u"listTileSelectedContent"); }
    QColor listTileSelected() const { return color(u"listTileSelected"); }
    QColor textButton() const { return color(u"textButton"); }
    QColor radioFill() const { return color(u"radioFill"); }
    QColor filledButton() const { return color(u"filledButton"); }
    QColor filledButtonPressed() const { return color(u"filledButtonPressed"); }
    QColor filledButtonForeground() const { return color(u"filledButtonForeground"); }
    // The lookup is exact, so word order counts: the state comes before the part, as in
    // primaryButtonDisabledBorder and primaryButtonDisabledText.
    QColor primaryButtonDisabled() const { return color(u"primaryButtonDisabled"); }
    QColor primaryButtonHover() const { return color(u"primaryButtonHover"); }
    QColor primaryButtonPale() const { return color(u"primaryButtonPale"); }
    QColor primaryButtonPaleHover() const { return color(u"primaryButtonPaleHover"); }
    QColor primaryButtonDisabledBorder() const { return color(u"primaryButtonDisabledBorder"); }
    QColor primaryButtonBorder() const { return color(u"primaryButtonBorder"); }
    QColor primaryButtonText() const { return color(u"primaryButtonText"); }
    QColor primaryButtonDisabledText() const { return color(u"primaryButtonDisabledText"); }
    // Not the same set as the primary button's: there is a plain and a pressed colour, which that
    // one lacks, but no pale variant and no disabled text. Code that picks a property by state
    // cannot treat the two alike.
    QColor secondaryButton() const { return color(u"secondaryButton"); }
    QColor secondaryButtonDisabled() const { return color(u"secondaryButtonDisabled"); }
    QColor secondaryButtonHover() const { return color(u"secondaryButtonHover"); }
    QColor secondaryButtonPressed() const { return color(u"secondaryButtonPressed"); }
    QColor secondaryButtonBorder() const { return color(u"secondaryButtonBorder"); }
    QColor secondaryButtonDisabledBorder() const { return color(u"secondaryButtonDisabledBorder"); }
    QColor secondaryButtonText() const { return color(u"secondaryButtonText"); }
    QColor switchActive() const { return color(u"switchActive"); }
    QColor switchInactive() const { return color(u"switchInactive"); }
    // Independent of switchActive; recolouring switches in general means editing both entries.
    QColor splitTunnelingSwitchOn() const { return color(u"splitTunnelingSwitchOn"); }
    QColor switchKnob() const { return color(u"switchKnob"); }
    QColor switchKnobShadow() const { return color(u"switchKnobShadow"); }
    QColor statusDisconnectedIcon() const { return color(u"statusDisconnectedIcon"); }
    QColor loadingIndicator() const { return color(u"loadingIndicator"); }
    QColor spinner() const { return color(u"spinner"); }
    QColor linkTextAccent() const { return color(u"linkTextAccent"); }
    QColor logoDefault() const { return color(u"logoDefault"); }
    QColor logText() const { return color(u"logText"); }
    // A colour, while ThemeText's monospace is a font; text in that style takes the two from
    // different tables.
    QColor monospaceDefault() const { return color(u"monospaceDefault"); }
    // Read from the table like the rest rather than fixed to Qt::transparent, so its value is
    // whatever the token list says.
    QColor transparent() const { return color(u"transparent"); }
    // Only the colour. The measures come from Theme: a stroke of 2 and a gap of 2 put the outer
    // edge 4 outside the control.
    QColor focusRing() const { return color(u"focusRing"); }

signals:
    // Fires after the signal of ThemeColors, because Theme::refreshColors() applies the semantic
    // colours first. A handler of that earlier signal which reads a scheme colour still gets the
    // old brightness; by the time of Theme's darkChanged both tables are current.
    void changed();

private:
    // Emits this class's own changed(), the one its properties name. Without the override the
    // class would stay abstract and Theme could not create it.
    void notify() override { emit changed(); }
};

// The text styles (Theme.text.<name>), the monospace style and the log's line height.
class ThemeText : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headingLarge READ headingLarge CONSTANT)
    Q_PROPERTY(QFont headingMedium READ headingMedium CONSTANT)
    Q_PROPERTY(QFont headingSmall READ headingSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelLargeBold READ labelLargeBold CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyLargeBold READ bodyLargeBold CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodyMediumBold READ bodyMediumBold CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont primaryButtonTextStyle READ primaryButtonTextStyle CONSTANT)
    Q_PROPERTY(QFont logTextStyle READ logTextStyle CONSTANT)
    Q_PROPERTY(QFont monospace READ monospace CONSTANT)
    Q_PROPERTY(qreal logLineHeight READ logLineHeight CONSTANT)

public:
    // Loads the styles from ThemeTokens::textStyles(). They stay as they are for the life of the
    // object, which is what allows the properties to be CONSTANT; fonts that change at run time
    // would need a NOTIFY signal, or bindings would keep the old ones. Theme passes itself as
    // parent and so owns the object.
    explicit ThemeText(QObject* parent = nullptr);

    // A style by name (the monospace style included); invalid for an unknown name.
    QVariant value(const QString& name) const;

    // Style getters return a copy, cheap because QFont shares its data until written to. Changing
    // the copy does not alter the table.
    QFont displayLarge() const { return style(u"displayLarge"); }
    QFont displayMedium() const { return style(u"displayMedium"); }
    QFont displaySmall() const { return style(u"displaySmall"); }
    QFont headingLarge() const { return style(u"headingLarge"); }
    QFont headingMedium() const { return style(u"headingMedium"); }
    QFont headingSmall() const { return style(u"headingSmall"); }
    QFont titleLarge() const { return style(u"titleLarge"); }
    QFont titleMedium() const { return style(u"titleMedium"); }
    QFont titleSmall() const { return style(u"titleSmall"); }
    QFont labelLarge() const { return style(u"labelLarge"); }
    // Looked up as a style of its own, not made by setting labelLarge to bold, so a new size for
    // one has to be given to the other as well.
    QFont labelLargeBold() const { return style(u"labelLargeBold"); }
    QFont labelMedium() const { return style(u"labelMedium"); }
    QFont labelSmall() const { return style(u"labelSmall"); }
    QFont bodyLarge() const { return style(u"bodyLarge"); }
    QFont bodyLargeBold() const { return style(u"bodyLargeBold"); }
    QFont bodyMedium() const { return style(u"bodyMedium"); }
    QFont bodyMediumBold() const { return style(u"bodyMediumBold"); }
    QFont bodySmall() const { return style(u"bodySmall"); }
    // The font; the colour that goes by a similar name is primaryButtonText in ThemeScheme.
    QFont primaryButtonTextStyle() const { return style(u"primaryButtonTextStyle"); }
    // A QFont cannot carry a line height, which is why the log's is offered apart, as
    // logLineHeight.
    QFont logTextStyle() const { return style(u"logTextStyle"); }
    // Goes round m_styles and asks ThemeTokens for its default size. For another size, use
    // Theme::monospace(pixelSize).
    QFont monospace() const { return ThemeTokens::monospace(); }
    // The one entry that is not a font: value("logLineHeight") returns a number, so a caller of
    // value() cannot take for granted that it holds a QFont.
    qreal logLineHeight() const { return 1.3; }

private:
    // An unknown name gives a default QFont, which is the application's font, so a misspelled
    // literal shows up as text in the wrong style and not as an error. value() reports the same
    // case with an invalid QVariant.
    QFont style(QStringView name) const { return m_styles.value(name.toString()); }

    // Written only in the constructor and read-only from then on, so no change has to be
    // announced.
    QHash<QString, QFont> m_styles;
};
