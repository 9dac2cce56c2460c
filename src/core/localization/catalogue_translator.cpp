/*
 * Serves Qt's translation lookups from the program's table and refreshes QML when the locale
 * changes. Registered engines are held by weak pointers, so a destroyed engine drops out by
 * itself; the locale signal runs through those left.
 */
#include "core/localization/catalogue_translator.h"

#include "core/localization/localization.h"
#include "core/localization/translation_table.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

QString CatalogueTranslator::translate(const char* context, const char* sourceText, const char*, int) const
{
    if ((context && *context) || !sourceText || !*sourceText)
        return {};
    const QString key = QString::fromUtf8(sourceText);
    if (!Localization::table().contains(key))
        return {};
    return Localization::i18n(key);
}

namespace Localization {
namespace {

QList<QPointer<QQmlEngine>>& registeredEngines()
{
    static QList<QPointer<QQmlEngine>> engines;
    return engines;
}

void retranslateAll()
{
    registeredEngines().removeAll(nullptr);
    // Iterates over a copy, so an engine registered during a retranslation does not disturb the
    // loop.
    const QList<QPointer<QQmlEngine>> engines = registeredEngines();
    for (const QPointer<QQmlEngine>& engine : engines)
        if (engine)
            engine->retranslate();
}

} // namespace

void installCatalogueTranslator()
{
    static bool installed = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    // Set only once an application exists, so a call made too early can be repeated.
    installed = true;
    QCoreApplication::installTranslator(new CatalogueTranslator(app));
    QObject::connect(&Notifier::instance(), &Notifier::localeChanged, app, &retranslateAll);
}

void retranslateOnLocaleChange(QQmlEngine* engine)
{
    if (engine && !registeredEngines().contains(engine))
        registeredEngines().append(engine);
}

} // namespace Localization
