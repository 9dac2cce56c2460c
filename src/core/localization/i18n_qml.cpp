/*
 * Bridges QML to the Localization and LocaleCodes functions and keeps just a change counter
 * itself. A code set from QML goes to Localization, whose notifier then raises the counter and
 * signals the bindings.
 */
#include "core/localization/i18n_qml.h"

#include "core/localization/catalogue_translator.h"
#include "core/localization/locale_codes.h"
#include "core/localization/localization.h"

I18nQml::I18nQml()
{
    connect(&Localization::Notifier::instance(), &Localization::Notifier::localeChanged, this, [this] {
        // Raised before the signal, so bindings that reread the revision get the new count.
        ++m_revision;
        emit revisionChanged();
    });
}

I18nQml* I18nQml::create(QQmlEngine* qmlEngine, QJSEngine*)
{
    Localization::retranslateOnLocaleChange(qmlEngine);
    return new I18nQml;
}

QString I18nQml::localeCode() const { return Localization::currentLocaleCode(); }

void I18nQml::setLocaleCode(const QString& code) { Localization::setCurrentLocaleCode(code); }

QStringList I18nQml::supportedLanguageCodes() const { return LocaleCodes::supportedLanguageCodes(); }

QString I18nQml::fill(const QString& text, const QVariantList& values) const { return Localization::fill(text, values); }

QString I18nQml::displayLanguage(const QString& code) const { return LocaleCodes::displayLanguage(code); }
