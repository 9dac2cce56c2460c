/*
 * Checks the theme from its stored tables up to what QML reads: colours per brightness, the rule
 * that picks the brightness, size scaling, fonts and the contrast of the focus ring. Tests take
 * the one shared Theme from the state container, set its mode, desktop flag or view size, and read
 * the result back. Brightness comes from two inputs, the mode and the desktop's preference, and
 * the second counts only while the mode is "system". Because the Theme is shared, the container is
 * reset after each test and data row.
 */
#include "core/common/state_container.h"
#include "core/widgets/desktop_color_scheme.h"
#include "core/widgets/kit_setup.h"
#include "core/widgets/theme.h"
#include "core/widgets/theme_tokens.h"
#include "support/test_support.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <optional>

class TestTheme : public QObject {
    Q_OBJECT

    Theme* theme() { return StateContainer::instance().read<Theme>(); }

private slots:
    // Runs once the test function has returned, so its local environment and engine are already
    // gone when the container is reset. Without it, the mode and view size set by one row would
    // carry over into the next.
    void cleanup() { StateContainer::instance().reset(); }

    void semanticTokensPerBrightness_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QRgb>("dark");
        QTest::addColumn<QRgb>("light");
        // Each row holds a token, its dark value and its light value, the colours written as
        // 0xAARRGGBB. The token is also the row's name, so a failure says which one is off.
        const std::tuple<const char*, QRgb, QRgb> rows[] = {
            {"textPrimary", 0xFFEDEFEF, 0xFF1B1C1D},      {"textSecondary", 0xFFDEDFDF, 0xFF3E464E},
            {"textTertiary", 0xFFBFBFBF, 0xFF616569},     {"textDisabled", 0xFFA2A2A2, 0xFF848484},
            {"textInverse", 0xFF1B1C1D, 0xFFF8FAFB},      {"textLink", 0xFFD6F6FA, 0xFF005F61},
            {"bgElevated", 0xFF2D3136, 0xFFFFFFFF},       {"bgCallout", 0xFF3E464E, 0xFFEDEFEF},
            {"bgHover", 0xFF00353D, 0xFFF0FDFF},          {"bgPromo", 0xFF1B1C1D, 0xFFFCF8E8},
            {"bgSnackbar", 0xFFD6F6FA, 0xFF00353D},       {"bgSnackbarError", 0xFFFF5447, 0xFFC0000E},
            {"borderInput", 0xFF616569, 0xFFDEDFDF},      {"borderInputFocus", 0xFFD6F6FA, 0xFF004D57},
            {"borderError", 0xFFFF5447, 0xFFDB1C1C},      {"statusSuccessText", 0xFFA2DDAF, 0xFF00531F},
            {"statusSuccessBg", 0xFF006E2B, 0xFFD4FAD6},  {"statusSuccessBorder", 0xFF0A8638, 0xFF6FC087},
            {"statusErrorText", 0xFFFFDAD5, 0xFF930008},  {"statusErrorBg", 0xFF930008, 0xFFFFDAD5},
            {"statusErrorBorder", 0xFFDB1C1C, 0xFFFF8A7C}, {"statusInfoBg", 0xFF005F61, 0xFFD6F6FA},
            {"statusInfoBorder", 0xFF008394, 0xFF00BDD6}, {"statusWarningText", 0xFFFAF1D6, 0xFFB88A00},
            {"statusWarningBgDot", 0xFFB88A00, 0xFFFFC105}, {"actionToggleKnobBg", 0xFFF8FAFB, 0xFFFFFFFF},
            // A few theme-wide values.
            {"screenBackground", 0xFF1B1C1D, 0xFFF8FAFB}, {"appBarBackground", 0xFF1B1C1D, 0xFFF8FAFB},
            {"divider", 0xFF3E464E, 0xFFEDEFEF},          {"filledButton", 0xFF008394, 0xFF012D2D},
        };
        for (const auto& [token, dark, light] : rows)
            QTest::newRow(token) << QString::fromLatin1(token) << dark << light;
    }
    void semanticTokensPerBrightness()
    {
        QFETCH(QString, token);
        QFETCH(QRgb, dark);
        QFETCH(QRgb, light);
        TestEnvironment env;
        Theme* t = theme();

        // The desktop flag is set against the mode on purpose: dark mode with a light desktop,
        // then light mode with a dark one. A theme that followed the desktop in a fixed mode would
        // return the other column's value.
        t->setMode(QStringLiteral("dark"));
        t->setSystemDark(false);
        QCOMPARE(t->color(token).rgba(), dark);
        t->setMode(QStringLiteral("light"));
        t->setSystemDark(true);
        QCOMPARE(t->color(token).rgba(), light);
        // The desktop flag is still true from the step before, so switching to "system" alone must
        // bring the dark value back. Clearing the flag then turns it light with no change of mode.
        t->setMode(QStringLiteral("system"));
        QCOMPARE(t->color(token).rgba(), dark);
        t->setSystemDark(false);
        QCOMPARE(t->color(token).rgba(), light);
    }

    void modeAndDesktopDecideTheBrightness_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("storedMode");
        QTest::newRow("dark ignores a light desktop") << "dark" << false << true << "dark";
        QTest::newRow("light ignores a dark desktop") << "light" << true << false << "light";
        QTest::newRow("system follows a dark desktop") << "system" << true << true << "system";
        QTest::newRow("system follows a light desktop") << "system" << false << false << "system";
        // Mode names are case sensitive. "Dark" is stored as "system", and the result is dark only
        // because this row's desktop is dark, so the stored mode is what tells the two apart.
        QTest::newRow("unknown text means system") << "Dark" << true << true << "system";
        QTest::newRow("empty means system") << "" << false << false << "system";
    }
    void modeAndDesktopDecideTheBrightness()
    {
        QFETCH(QString, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        QFETCH(QString, storedMode);
        TestEnvironment env;
        Theme* t = theme();
        t->setSystemDark(systemDark);
        t->setMode(mode);
        QCOMPARE(t->dark(), dark);
        QCOMPARE(t->mode(), storedMode);
    }

    void desktopChangeReachesListenersOnlyWhenItMatters()
    {
        TestEnvironment env;
        Theme* t = theme();
        t->setMode(QStringLiteral("light"));
        t->setSystemDark(false);
        // The spies are attached after the starting state is set, so they count only the changes
        // made below.
        QSignalSpy system(t, &Theme::systemDarkChanged);
        QSignalSpy brightness(t, &Theme::darkChanged);
        t->setSystemDark(true);
        QCOMPARE(system.count(), 1);
        // In light mode a desktop turning dark is recorded and announced, but the brightness stays
        // the same and its signal must stay silent.
        QCOMPARE(brightness.count(), 0);
        // The desktop preference stored while it had no effect now applies: leaving light mode for
        // "system" turns the theme dark, with exactly one signal.
        t->setMode(QStringLiteral("system"));
        QCOMPARE(brightness.count(), 1);
        QCOMPARE(t->colors()->value(QStringLiteral("textPrimary")).value<QColor>().rgba(), 0xFFEDEFEFu);
    }

    void portalValues_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("expected"); // -1 none, 0 light, 1 dark
        QTest::newRow("no preference") << 0u << -1;
        QTest::newRow("prefers dark") << 1u << 1;
        QTest::newRow("prefers light") << 2u << 0;
        QTest::newRow("unknown") << 7u << -1;
    }
    void portalValues()
    {
        QFETCH(uint, value);
        QFETCH(int, expected);
        const auto preference = DesktopColorScheme::fromPortalValue(value);
        // The optional is folded into one int so that a row can expect "no preference" as -1; a
        // present value converts to 0 or 1.
        QCOMPARE(preference.has_value() ? int(*preference) : -1, expected);
    }

    // hCap scales by view height over 800 and spCap by view width over 390, both held at a factor
    // of 1. A height of 750 gives 48 * 750 / 800 = 45 and leaves the font size alone; a width of
    // 195 gives 16 * 195 / 390 = 8 and leaves the height alone. At 780 by 1600 both ratios are 2,
    // so the cap keeps 48 and 16.
    void designSizeAndCaps_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<qreal>("hCap48");
        QTest::addColumn<qreal>("spCap16");
        QTest::newRow("design size") << QSizeF(390, 800) << 48.0 << 16.0;
        QTest::newRow("shortest window") << QSizeF(390, 750) << 45.0 << 16.0;
        QTest::newRow("larger view never grows") << QSizeF(780, 1600) << 48.0 << 16.0;
        QTest::newRow("narrow view shrinks fonts") << QSizeF(195, 800) << 48.0 << 8.0;
    }
    void designSizeAndCaps()
    {
        QFETCH(QSizeF, view);
        QFETCH(qreal, hCap48);
        QFETCH(qreal, spCap16);
        TestEnvironment env;
        Theme* t = theme();
        t->setViewSize(view);
        // The design size is the fixed base of the scaling and must not follow the view.
        QCOMPARE(t->designSizeFor(), QSizeF(390, 800));
        QCOMPARE(t->hCap(48), hCap48);
        QCOMPARE(t->spCap(16), spCap16);
    }

    void textStylesUseTheShippedFonts_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("size");
        QTest::newRow("displayLarge") << "displayLarge" << "Urbanist" << 700 << 56;
        QTest::newRow("headingSmall") << "headingSmall" << "Urbanist" << 600 << 24;
        QTest::newRow("labelMedium") << "labelMedium" << "Urbanist" << 500 << 12;
        QTest::newRow("bodyMedium") << "bodyMedium" << "Urbanist" << 400 << 14;
        QTest::newRow("logTextStyle") << "logTextStyle" << "IBM Plex Mono" << 400 << 10;
        QTest::newRow("monospace") << "monospace" << "IBM Plex Mono" << 400 << 12;
    }
    void textStylesUseTheShippedFonts()
    {
        QFETCH(QString, style);
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(int, size);
        TestEnvironment env;
        QQmlEngine engine;
        installKit(engine);
        const QFont font = theme()->text()->value(style).value<QFont>();
        QCOMPARE(font.weight(), weight);
        QCOMPARE(font.pixelSize(), size);
        // A QFont only holds what was asked for. QFontInfo reports the font that was matched, so a
        // family that is not available shows up here as the name and weight of its fallback.
        const QFontInfo resolved(font);
        QCOMPARE(resolved.family(), family);
        QCOMPARE(int(resolved.weight()), weight);
    }

    // QML and its tools read the tokens as typed properties: every token of the tables has
    // one, of its type, holding the table's value and telling when the brightness changes it.
    void everyTokenIsATypedProperty()
    {
        theme()->setMode(QStringLiteral("dark"));
        // Takes any table whose entries have a name, a dark and a light value, so the colours and
        // the scheme share the same checks. The flag picks the column to compare and must agree
        // with the mode set before the call.
        auto check = [](QObject* table, auto pairs, bool dark) {
            for (const auto& pair : pairs) {
                // An unknown name gives index -1, and property(-1) is an invalid QMetaProperty, so
                // a token without a property fails at the next check under its own name.
                const QMetaProperty p = table->metaObject()->property(table->metaObject()->indexOfProperty(pair.name));
                QVERIFY2(p.isValid(), pair.name);
                QCOMPARE(p.metaType(), QMetaType::fromType<QColor>());
                // A QML binding re-evaluates only on a notify signal; without one it would keep
                // the old colour after a change of brightness.
                QVERIFY2(p.hasNotifySignal(), pair.name);
                QCOMPARE(p.read(table).value<QColor>().rgba(), dark ? pair.dark : pair.light);
            }
        };
        check(theme()->colors(), ThemeTokens::semanticColors(), true);
        check(theme()->scheme(), ThemeTokens::schemeColors(), true);
        // Each table announces a change of brightness once as a whole, not once per token, so one
        // switch from dark to light must give a count of one.
        QSignalSpy colours(theme()->colors(), &ThemeColors::changed);
        QSignalSpy scheme(theme()->scheme(), &ThemeScheme::changed);
        theme()->setMode(QStringLiteral("light"));
        QCOMPARE(colours.size(), 1);
        QCOMPARE(scheme.size(), 1);
        check(theme()->colors(), ThemeTokens::semanticColors(), false);
        check(theme()->scheme(), ThemeTokens::schemeColors(), false);

        // Text styles have no dark and light pair, so one pass is enough. This compares the
        // requested fonts and needs no installed font files.
        for (const auto& style : ThemeTokens::textStyles()) {
            const QMetaProperty p = theme()->text()->metaObject()->property(
                theme()->text()->metaObject()->indexOfProperty(style.name));
            QVERIFY2(p.isValid(), style.name);
            QCOMPARE(p.read(theme()->text()).value<QFont>(), ThemeTokens::font(style));
        }
    }

    // The keyboard focus outline must be seen on every surface a control sits on, in both
    // themes: at least 3:1 against it.
    void focusRingStandsOut_data()
    {
        QTest::addColumn<QString>("ring");
        QTest::addColumn<QString>("surface");
        for (const char* surface : {"screenBackground", "appBarBackground", "dialogBackground", "sheetBackground",
                                    "bgElevated", "bgHover", "bgCallout"})
            QTest::newRow(surface) << "focusRing" << surface;
        // The censored dialog has a ring token of its own, so it is measured against its own
        // background instead of the shared surfaces.
        QTest::newRow("censored dialog") << "censoredDialogFocusRing" << "censoredDialogBackground";
    }
    void focusRingStandsOut()
    {
        QFETCH(QString, ring);
        QFETCH(QString, surface);
        // The names are spread over two tables, so both are searched, the scheme first, and the
        // first match wins. An unknown name returns nullopt and fails the test before anything is
        // dereferenced.
        const auto pairOf = [](const QString& name) -> std::optional<ThemeTokens::ColorPair> {
            for (auto table : {ThemeTokens::schemeColors(), ThemeTokens::semanticColors()})
                for (const auto& pair : table)
                    if (name == QLatin1String(pair.name))
                        return pair;
            return std::nullopt;
        };
        // Relative luminance as WCAG defines it: each channel is scaled to 0..1, made linear, then
        // weighted, with green counting most. Black gives 0 and white gives 1.
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
        };
        // The lighter colour goes on top, so the order of the arguments does not matter. White
        // against black gives 1.05 / 0.05 = 21, and equal colours give 1.
        const auto contrast = [&](QRgb a, QRgb b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const auto r = pairOf(ring);
        const auto s = pairOf(surface);
        QVERIFY(r && s);
        // Ring and surface are compared within one brightness, since a dark ring value is never
        // drawn on a light surface.
        QVERIFY2(contrast(r->dark, s->dark) >= 3.0, "dark");
        QVERIFY2(contrast(r->light, s->light) >= 3.0, "light");
    }
};

// Fonts need a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
