#include "core/localization/catalogue_translator.h"

#include "core/localization/localization.h"
#include "core/localization/translation_table.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QWindow>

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
    QList<QQmlEngine*> engines;
    auto add = [&engines](QQmlEngine* engine) {
        if (engine && !engines.contains(engine))
            engines.append(engine);
    };
    registeredEngines().removeAll(nullptr);
    for (const QPointer<QQmlEngine>& engine : std::as_const(registeredEngines()))
        add(engine.data());
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (auto* view = qobject_cast<QQuickView*>(window))
                add(view->engine());
            else
                add(qmlEngine(window));
        }
    }
    for (QQmlEngine* engine : engines)
        engine->retranslate();
}

} // namespace

void installCatalogueTranslator()
{
    static bool installed = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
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
