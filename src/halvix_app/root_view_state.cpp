/*
 * Turns the stored settings record into application-wide language, font, layout direction and
 * theme state. The constructor and every later settingChanged run the same rebuild, which derives
 * all values anew from the record. The busy flag stays outside that path: it is read live from the
 * overlay service and has its own signal.
 */
#include "halvix_app/root_view_state.h"

#include "core/extensions/snack_bar_service.h"
#include "core/localization/locale_codes.h"
#include "core/localization/localization.h"
#include "core/localization/qt_translations.h"
#include "core/widgets/font_fallbacks.h"
#include "core/widgets/theme.h"
#include "features/setting/app_setting_notifier.h"

#include <QGuiApplication>

RootViewState::RootViewState(QObject* parent)
    : RootViewState(StateContainer::instance().read<AppSettingNotifier>(), StateContainer::instance().read<Theme>(),
                    parent)
{
}

// Both holders are kept as plain pointers and used at once by the first rebuild, so neither may be
// null.
RootViewState::RootViewState(AppSettingNotifier* settings, Theme* theme, QObject* parent)
    : QObject(parent), m_settings(settings), m_theme(theme)
{
    connect(m_settings, &AppSettingNotifier::settingChanged, this, &RootViewState::rebuild);
    // Only the title bar needs telling: the theme follows the desktop by itself.
    connect(m_theme, &Theme::systemDarkChanged, m_settings, &AppSettingNotifier::syncDesktopBrightnessFromCurrentTheme);
    connect(&BusyOverlayService::instance(), &BusyOverlayService::visibleChanged, this, &RootViewState::busyChanged);
    // The signal reports only later changes, so the record as it stands is applied here.
    rebuild();
}

bool RootViewState::busy() const { return BusyOverlayService::instance().isVisible(); }

bool RootViewState::isRightToLeft(const QString& localeCode)
{
    static const QStringList kRightToLeft{QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("ur"),
                                          QStringLiteral("ps")};
    // Only the language part is compared: "FA" matches "fa" whatever the country.
    return kRightToLeft.contains(LocaleCodes::toLocale(localeCode).language.toLower());
}

QString RootViewState::themeModeOf(const QString& storedMode) { return Theme::normalizedMode(storedMode); }

void RootViewState::rebuild()
{
    const AppSetting& setting = m_settings->state();

    // Every translation looked up from here on uses the stored language.
    m_localeCode = setting.locale;
    if (Localization::currentLocaleCode() != m_localeCode)
        Localization::setCurrentLocaleCode(m_localeCode);

    const LocaleCodes::LanguageAndCountry locale = LocaleCodes::toLocale(m_localeCode);
    // Language "fa" with country "IR" gives "fa_IR"; without a country it is "fa", with no
    // trailing underscore.
    m_toolkitLocaleName = locale.country.isEmpty() ? locale.language : locale.language + QLatin1Char('_') + locale.country;
    QLocale::setDefault(QLocale(m_toolkitLocaleName));
    QtTranslations::apply(QLocale(m_toolkitLocaleName));
    FontFallbacks::apply(m_localeCode);

    m_rightToLeft = isRightToLeft(m_localeCode);
    QGuiApplication::setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    m_themeMode = themeModeOf(setting.themeMode);
    m_theme->setMode(m_themeMode);

    // Comes last, so that a listener reading several properties finds them all from the same
    // record.
    emit rebuilt();
}
