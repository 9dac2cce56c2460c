/*
 * Works out the brightness in force from the mode and the desktop's preference and pushes the
 * matching colours into both tables. Each of the two setters stores its value, emits its own
 * signal and then runs refreshColors(). The view size is separate and feeds only the scale
 * factors.
 */
#include "core/widgets/theme.h"

#include "core/widgets/desktop_color_scheme.h"
#include "core/widgets/theme_tokens.h"

#include <algorithm>

Theme::Theme(QObject* parent)
    : QObject(parent)
    , m_colors(new ThemeColors(this))
    , m_scheme(new ThemeScheme(this))
    , m_text(new ThemeText(this))
{
    m_desktop = new DesktopColorScheme(this);
    m_systemDark = m_desktop->prefersDark();
    connect(m_desktop, &DesktopColorScheme::changed, this, [this] { setSystemDark(m_desktop->prefersDark()); });

    // Set before the first fill, so that building the theme does not count as a change of
    // brightness.
    m_lastDark = dark();
    refreshColors();
}

Theme::~Theme() = default;

QString Theme::normalizedMode(const QString& mode)
{
    if (mode == QLatin1String("light") || mode == QLatin1String("dark"))
        return mode;
    return QStringLiteral("system");
}

void Theme::setMode(const QString& mode)
{
    const QString normalized = normalizedMode(mode);
    if (normalized == m_mode)
        return;
    m_mode = normalized;
    emit modeChanged();
    refreshColors();
}

void Theme::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    // Stored even while the mode is "light" or "dark", so that a return to "system" finds the
    // current preference.
    m_systemDark = dark;
    emit systemDarkChanged();
    refreshColors();
}

bool Theme::dark() const
{
    if (m_mode == QLatin1String("dark"))
        return true;
    if (m_mode == QLatin1String("light"))
        return false;
    return m_systemDark;
}

void Theme::refreshColors()
{
    const bool isDark = dark();
    m_colors->apply(ThemeTokens::semanticColors(), isDark);
    m_scheme->apply(ThemeTokens::schemeColors(), isDark);
    // Comes after both tables are filled, so a darkChanged handler reads the new colours. Going
    // from "system" to "dark" on a dark desktop emits modeChanged but not this.
    if (isDark != m_lastDark) {
        m_lastDark = isDark;
        emit darkChanged();
    }
}

QSizeF Theme::designSizeFor(const QVariant&) const { return designSize(); }

void Theme::setViewSize(const QSizeF& size)
{
    // An empty size keeps the last good one, so the factors stay above zero.
    if (size == m_viewSize || size.width() <= 0 || size.height() <= 0)
        return;
    m_viewSize = size;
    emit viewSizeChanged();
}

qreal Theme::widthScale() const { return m_viewSize.width() / designSize().width(); }
qreal Theme::heightScale() const { return m_viewSize.height() / designSize().height(); }
// A 780 x 800 view has factors 2 and 1, so radii keep scale 1.
qreal Theme::radiusScale() const { return std::min(widthScale(), heightScale()); }
qreal Theme::fontCap() const { return std::min<qreal>(1.0, widthScale()); }
qreal Theme::heightCap() const { return std::min<qreal>(1.0, heightScale()); }

QColor Theme::color(const QString& token) const
{
    // The semantic table wins when both hold the name; a name in neither gives an invalid colour.
    const QVariant v = m_colors->contains(token) ? m_colors->value(token) : m_scheme->value(token);
    return v.value<QColor>();
}

QFont Theme::monospace(int pixelSize) const { return ThemeTokens::monospace(pixelSize); }
