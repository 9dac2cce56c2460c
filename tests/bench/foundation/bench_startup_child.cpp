// One start of either the program's start-up sequence or a bare Qt Quick window; prints the
// time from process start to the first frame and the peak resident memory at that moment.
// Run by scripts/bench, which compares the two in one run.
#include "halvix_app/startup.h"
#include "support/test_support.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {
double secondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i) {}
    const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - started;
}
} // namespace

int main(int argc, char** argv)
{
    const bool bare = argc > 1 && std::string(argv[1]) == "--bare";
    QApplication app(argc, argv);
    TestEnvironment env;
    QQmlApplicationEngine engine;
    if (bare)
        engine.loadData("import QtQuick\nWindow { width: 390; height: 800; visible: true; Rectangle { anchors.fill: parent } }");
    else
        Startup::run(engine, Startup::serviceRegistrations());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s first_frame_ms=%.1f peak_rss_kb=%ld\n", bare ? "bare" : "halvix",
                    secondsSinceProcessStart() * 1000.0, usage.ru_maxrss);
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }, Qt::SingleShotConnection);
    return app.exec();
}
