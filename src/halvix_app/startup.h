#pragma once

#include "halvix/feature_flags.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <vector>

class QQmlApplicationEngine;
class QQuickWindow;

namespace Startup {

// One step of filling the service registry; a step that throws stops the registrations.
struct Registration {
    QString name;
    std::function<void()> run;
};

// The program's registrations in their order.
std::vector<Registration> serviceRegistrations();

// Makes the registrations in order. A failing step is logged as "Error during service
// injection" with its error and stack and the later steps are skipped; never throws.
void injectServices(const std::vector<Registration>& registrations);

// Step 4 of start-up: logging, the local time zone, the settings file and the registrations,
// inside one handler that logs "Error during app initialization" and never throws.
void initializeApp(const std::vector<Registration>& registrations);

// The feature flags read from the core bridge when it is registered; empty otherwise. Completes
// on the UI thread; start-up does not wait for it in a nested event loop.
QFuture<FeatureMap> readFeatureFlags();

// Applies the window options (size, limits, centring, empty title, close interception); the
// window stays hidden until the root view shows it.
void configureDesktopWindow(QQuickWindow* window);

// The whole start-up sequence up to the running root view, on an engine the caller owns.
// Returns false when the window could not be set up (nothing else stops start-up). The steps
// after the feature flags (the updater, crash reporting, the root view) run once the flags
// have arrived, from the caller's event loop.
bool run(QQmlApplicationEngine& engine, const std::vector<Registration>& registrations);

// Loads the root view into the window (the runner) and shows the window once the root view
// has built its first page, so the window never appears empty. With HALVIX_REPORT_ROOT_VIEW
// set to "1" it prints "root_view_cpu_ms=<ms>" on stdout: the UI thread's processor time
// spent making the root view with its first page (a start-up measurement).
void runRootView(QQmlApplicationEngine& engine);

// Whether HALVIX_EXIT_AFTER_FIRST_FRAME is "1": then the first frame of the shown window
// prints "first_frame_ms=<ms since the process started>" on stdout and the program exits with
// status 0 (a start-up measurement).
bool exitAfterFirstFrameRequested();
// Whether HALVIX_EXIT_AFTER_PAGE_THAT_STAYS is "1": then the first frame that shows the page
// the user stays on (the top page once no later frame changes it) prints
// "page_that_stays_ms=<ms since the process started>" and the program exits with status 0.
bool exitAfterPageThatStaysRequested();

} // namespace Startup
