// The kit gallery: every shared control in its states, light or dark.
//   kit_gallery [--dark] [--screenshot out.png [--crop x,y,width,height]]
#include "core/common/state_container.h"
#include "core/widgets/kit_setup.h"
#include "core/widgets/theme.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Names the plugin's class directly, so that a statically linked QML module is kept by the linker;
// without the reference its types could be missing at run time.
Q_IMPORT_QML_PLUGIN(HalvixPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save the window to <file> and quit."),
                                  QStringLiteral("file"));
    const QCommandLineOption crop(QStringLiteral("crop"), QStringLiteral("Save only this part: x,y,width,height."),
                                  QStringLiteral("rect"));
    parser.addOption(dark);
    parser.addOption(shot);
    parser.addOption(crop);
    // Ends the program itself for --help, an unknown option or a missing value, so the code below
    // sees parsed options.
    parser.process(app);

    // Set before the engine loads anything, so the first bindings already see the chosen mode.
    StateContainer::instance().read<Theme>()->setMode(parser.isSet(dark) ? QStringLiteral("dark")
                                                                          : QStringLiteral("light"));
    QQmlApplicationEngine engine;
    installKit(engine);
    engine.load(QUrl::fromLocalFile(qEnvironmentVariable("KIT_GALLERY_QML", QStringLiteral(HALVIX_GALLERY_QML))));
    // A file that fails to load leaves no root object, and a root that is no window casts to null;
    // both end with code 1.
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        // Without --crop the empty value splits into one part, so `area` stays invalid and the
        // whole window is saved. With 0,0,200,100 the top left 200 by 100 pixels of the grabbed
        // image are kept.
        const QStringList part = parser.value(crop).split(u',');
        QRect area;
        if (part.size() == 4)
            area = QRect(part[0].toInt(), part[1].toInt(), part[2].toInt(), part[3].toInt());
        // Let the images load and a few frames settle before taking the picture.
        QTimer::singleShot(1500, window, [window, file, area] {
            QImage image = window->grabWindow();
            if (area.isValid())
                image = image.copy(area);
            const bool saved = image.save(file);
            QCoreApplication::exit(saved ? 0 : 2);
        });
    }
    return app.exec();
}
