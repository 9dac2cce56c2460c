// The kit gallery: every shared control in its states, light or dark.
//   kit_gallery [--dark] [--screenshot out.png]
#include "core/common/state_container.h"
#include "core/widgets/kit_setup.h"
#include "core/widgets/theme.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(HalvixPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save the window to <file> and quit."),
                                  QStringLiteral("file"));
    parser.addOption(dark);
    parser.addOption(shot);
    parser.process(app);

    StateContainer::instance().read<Theme>()->setMode(parser.isSet(dark) ? QStringLiteral("dark")
                                                                          : QStringLiteral("light"));
    QQmlApplicationEngine engine;
    installKit(engine);
    engine.load(QUrl::fromLocalFile(qEnvironmentVariable("KIT_GALLERY_QML", QStringLiteral(HALVIX_GALLERY_QML))));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        // Let the images load and a few frames settle before taking the picture.
        QTimer::singleShot(1500, window, [window, file] {
            const bool saved = window->grabWindow().save(file);
            QCoreApplication::exit(saved ? 0 : 2);
        });
    }
    return app.exec();
}
