#include "core/widgets/kit_setup.h"

#include "core/common/app_assets.h"
#include "core/widgets/arc_image_provider.h"
#include "core/widgets/rounded_image_provider.h"
#include "core/widgets/theme_tokens.h"
#include "core/widgets/tinted_image_provider.h"
#include "features/split_tunneling/app_icons.h"

#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QQmlEngine>

namespace {
Q_LOGGING_CATEGORY(lcKit, "halvix.kit")

void loadFonts()
{
    static const bool loaded = [] {
        const char* files[] = {"Urbanist_400Regular.ttf", "Urbanist_500Medium.ttf", "Urbanist_600SemiBold.ttf",
                               "Urbanist_700Bold.ttf", "IBMPlexMono_400Regular.ttf"};
        for (const char* file : files) {
            const QString path = AppAssets::path(QStringLiteral("fonts/") + QLatin1String(file));
            if (QFontDatabase::addApplicationFont(path) < 0)
                qCWarning(lcKit) << "Could not load font" << path;
        }
        // The monospace style names the family without blanks.
        QFont::insertSubstitution(QString::fromLatin1(ThemeTokens::kMonoFamily), QStringLiteral("IBM Plex Mono"));
        return true;
    }();
    Q_UNUSED(loaded);
}
} // namespace

void installKit(QQmlEngine& engine)
{
    loadFonts();
    // Qt 6.4 does not look for modules in the resource tree on its own.
    const QString moduleRoot = QStringLiteral("qrc:/qt/qml");
    if (!engine.importPathList().contains(moduleRoot))
        engine.addImportPath(moduleRoot);
    if (!engine.imageProvider(QLatin1String(TintedImageProvider::kId)))
        engine.addImageProvider(QLatin1String(TintedImageProvider::kId), new TintedImageProvider);
    if (!engine.imageProvider(QLatin1String(RoundedImageProvider::kId)))
        engine.addImageProvider(QLatin1String(RoundedImageProvider::kId), new RoundedImageProvider);
    if (!engine.imageProvider(QLatin1String(ArcImageProvider::kId)))
        engine.addImageProvider(QLatin1String(ArcImageProvider::kId), new ArcImageProvider);
    if (!engine.imageProvider(QStringLiteral("appicon")))
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconImageProvider);
}
