#include "core/widgets/font_fallbacks.h"

#include "core/common/app_assets.h"
#include "core/widgets/theme_tokens.h"

#include <QFont>
#include <QGuiApplication>
#include <QFontDatabase>

namespace FontFallbacks {

namespace {
const QString kSimplified = QStringLiteral("Noto Sans CJK SC");
const QString kTraditional = QStringLiteral("Noto Sans CJK TC");

// Noto Sans first: it covers Cyrillic and the Latin letters the kit's faces lack, so the CJK
// faces (which also carry Latin and Cyrillic) never take those over.
const QStringList& scriptFamilies()
{
    static const QStringList families{QStringLiteral("Noto Sans"),           QStringLiteral("Noto Sans Arabic"),
                                      QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Bengali"),
                                      QStringLiteral("Noto Sans Myanmar"),    QStringLiteral("Noto Sans Thai")};
    return families;
}

// Qt hands substitutes back in lower case.
bool isFallback(const QString& family)
{
    return scriptFamilies().contains(family, Qt::CaseInsensitive) || family.compare(kSimplified, Qt::CaseInsensitive) == 0
           || family.compare(kTraditional, Qt::CaseInsensitive) == 0;
}

// The program's families: the text styles' names and the family the monospace name stands for.
QStringList kitFamilies()
{
    return {QString::fromLatin1(ThemeTokens::kSansFamily), QString::fromLatin1(ThemeTokens::kMonoFamily),
            QStringLiteral("IBM Plex Mono")};
}
} // namespace

QStringList familiesFor(const QString& localeCode)
{
    const QString code = localeCode.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    const bool traditional = code == QLatin1String("zh_hant") || code.startsWith(QLatin1String("zh_hant_"))
                             || code == QLatin1String("zh_tw") || code == QLatin1String("zh_hk")
                             || code == QLatin1String("zh_mo");
    QStringList families = scriptFamilies();
    families << (traditional ? kTraditional : kSimplified) << (traditional ? kSimplified : kTraditional);
    return families;
}

void apply(const QString& localeCode)
{
    static QStringList applied;
    const QStringList fallbacks = familiesFor(localeCode);
    if (fallbacks == applied)
        return;
    const bool replacing = !applied.isEmpty();
    applied = fallbacks;

    for (const QString& family : kitFamilies()) {
        // Keep what others substitute for the family (the monospace alias) ahead of ours.
        QStringList own;
        for (const QString& s : QFont::substitutes(family))
            if (!isFallback(s))
                own.append(s);
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, own + fallbacks);
    }

    // Qt keeps the faces it has resolved (text may already be shown) in a cache that only a
    // change of the font database clears; registering a font and removing it again is one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return; // no font database without a GUI application
    // The first fallbacks come before any text of the kit's families is laid out; clearing the
    // cache then would only make Qt read the whole font database a second time.
    if (!replacing)
        return;
    const int id = QFontDatabase::addApplicationFont(AppAssets::path(QStringLiteral("fonts/Urbanist_400Regular.ttf")));
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}

} // namespace FontFallbacks
