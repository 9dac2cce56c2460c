#include "core/widgets/kit_setup.h"

#include "core/common/app_assets.h"
#include "core/widgets/arc_image_provider.h"
#include "core/widgets/font_fallbacks.h"
#include "core/widgets/kit_accessible.h"
#include "core/widgets/rounded_image_provider.h"
#include "core/widgets/theme_tokens.h"
#include "core/widgets/tinted_image_provider.h"
#include "features/split_tunneling/app_icons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QtConcurrent>

namespace {
Q_LOGGING_CATEGORY(lcKit, "halvix.kit")

// Runs once per process, on whichever thread asks first; a second caller waits for the first.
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
        // Reading the families builds the font database's list of every installed face, which
        // the first text laid out would otherwise build on the UI thread.
        (void)QFontDatabase::families();
        // The faces a family falls back to are worked out once per process (a costly sort of
        // every installed face) and kept for all threads: worked out here for the kit's family,
        // which every text uses (the application's font is the kit's too, see awaitKitFonts),
        // they do not hold up the first page's layout on the UI thread. Qt asks for them only
        // for a font that has fallbacks of its own, as the texts will have once the script
        // faces are set.
        QFont font;
        font.setFamilies(QStringList{QString::fromLatin1(ThemeTokens::kSansFamily)} + FontFallbacks::familiesFor(QString()));
        (void)QFontMetricsF(font).height();
        return true;
    }();
    Q_UNUSED(loaded);
}
} // namespace

void startLoadingKitFonts()
{
    // Opening the font files and the desktop's font configuration takes several milliseconds;
    // the font database may be used from any thread, and installKit waits for the result.
    static QFuture<void> loading;
    loading = QtConcurrent::run(&loadFonts);
    // A start that ends at once (a second instance handing its link over) would otherwise tear
    // the font database down under the worker; these routines run before the application goes.
    qAddPostRoutine([] { loading.waitForFinished(); });
}

void awaitKitFonts()
{
    loadFonts();
    // The monospace style names the family without blanks. The table of substitutes is not
    // guarded for threads: it is written here, on the UI thread, with no font load running.
    QFont::insertSubstitution(QString::fromLatin1(ThemeTokens::kMonoFamily), QStringLiteral("IBM Plex Mono"));
    // Texts name their style, yet Qt measures each against the application's font as well. Made
    // the kit's body style, that is a face the first page loads anyway rather than one more
    // (with its fallbacks). Menus (the tray's) keep the font they had.
    static const bool applicationFontSet = [] {
        const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        const QFont menus = widgets ? QApplication::font("QMenu") : QFont();
        QGuiApplication::setFont(ThemeTokens::bodyFont());
        if (widgets)
            QApplication::setFont(menus, "QMenu");
        return true;
    }();
    Q_UNUSED(applicationFontSet);
}

void installKit(QQmlEngine& engine)
{
    awaitKitFonts();
    installKitWhileFontsLoad(engine);
}

void installKitWhileFontsLoad(QQmlEngine& engine)
{
    installKitAccessibility();
    // Modules loaded only when a page needs them (the camera scanner) lie on disk: in the build
    // tree beside the program, or under lib/halvix/qml of an install. A later path comes first.
    const QString programDir = QCoreApplication::applicationDirPath();
    for (const QString& path : {programDir + QStringLiteral("/../lib/halvix/qml"), programDir + QStringLiteral("/qml")}) {
        const QString dir = QDir::cleanPath(path);
        if (QFileInfo(dir).isDir() && !engine.importPathList().contains(dir))
            engine.addImportPath(dir);
    }
    // Qt 6.4 does not look for modules in the resource tree on its own. Added last, so the
    // program's own module is always the one compiled into it.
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
