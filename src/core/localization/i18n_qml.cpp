#include "core/localization/i18n_qml.h"

#include "core/localization/locale_codes.h"
#include "core/localization/localization.h"

I18nQml::I18nQml(QJSEngine* engine, QObject* parent)
    : QObject(parent)
{
    connect(&Localization::Notifier::instance(), &Localization::Notifier::localeChanged, this, [this] {
        ++m_revision;
        emit revisionChanged();
    });
    if (engine) {
        const QJSValue self = engine->newQObject(this);
        m_tr = engine->evaluate(QStringLiteral("(function (i18n) { return function (key) { return i18n.translate(key); }; })"))
                   .call({self});
        m_fill = engine
                     ->evaluate(QStringLiteral("(function (i18n) { return function (key, values) {"
                                               " return i18n.translateFilled(key, values || []); }; })"))
                     .call({self});
    }
}

I18nQml* I18nQml::create(QQmlEngine*, QJSEngine* jsEngine)
{
    // One instance per engine: the lookup function belongs to that engine's heap.
    return new I18nQml(jsEngine);
}

QString I18nQml::localeCode() const { return Localization::currentLocaleCode(); }

void I18nQml::setLocaleCode(const QString& code) { Localization::setCurrentLocaleCode(code); }

QStringList I18nQml::supportedLanguageCodes() const { return LocaleCodes::supportedLanguageCodes(); }

QString I18nQml::translate(const QString& key) const { return Localization::i18n(key); }

QString I18nQml::translateFilled(const QString& key, const QVariantList& values) const
{
    return Localization::fill(Localization::i18n(key), values);
}

QString I18nQml::displayLanguage(const QString& code) const { return LocaleCodes::displayLanguage(code); }
