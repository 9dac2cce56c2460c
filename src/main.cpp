#include "core/common/common_helpers.h"
#include "core/deeplink/single_instance.h"
#include "core/services/db/store_salvage.h"
#include "core/utils/window_class.h"
#include "core/widgets/kit_setup.h"
#include "halvix/background.h"
#include "halvix_app/exit_handler.h"
#include "halvix_app/startup.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(HalvixPlugin)

int main(int argc, char* argv[])
{
    // A child that reads one table of a damaged store for the start that salvages it.
    if (const std::optional<int> status = StoreSalvage::runChildIfRequested(argc, argv))
        return *status;
    QApplication app(argc, argv);
    // A termination signal during start-up ends the program through its exit path.
    ExitHandler::catchTerminationSignalsEarly();
    startLoadingKitFonts();
    QApplication::setApplicationName(QStringLiteral("halvix"));
    QApplication::setOrganizationDomain(QStringLiteral("vintorra.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.vintorra.halvix"));
    QApplication::setApplicationVersion(QStringLiteral(HALVIX_VERSION));
    // What taskbars and window switchers show; the data directories keep the lower-case name.
    QApplication::setApplicationDisplayName(QStringLiteral("Halvix"));
    // Taskbars match windows to the desktop entry by their X11 class.
    WindowClass::install();
    // Closing the window hides it; the program ends only when asked to quit.
    QApplication::setQuitOnLastWindowClosed(false);

    // A later start hands its link to the running program, which comes to the front.
    if (SingleInstance::start(QApplication::arguments()))
        return 0;

    CommonHelpers::registerPlatformIntegrations();

    QQmlApplicationEngine engine;
    if (!Startup::run(engine, Startup::serviceRegistrations()))
        return 1;
    const int status = app.exec();
    finishBackgroundWork(2000);
    return status;
}
