#include "core/localization/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslations {

void apply(const QLocale& locale)
{
    static QTranslator* installed = nullptr;
    static QString applied;
    const QString name = locale.bcp47Name();
    if (!applied.isEmpty() && applied == name)
        return;
    applied = name;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // "qtbase_<lang>" is the catalogue of the modules the program uses; its file name is
    // tried for each of the locale's UI languages ("zh-Hant" finds "qtbase_zh_TW").
    auto* translator = new QTranslator;
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator)) {
        installed = translator;
        return;
    }
    delete translator;
}

} // namespace QtTranslations
