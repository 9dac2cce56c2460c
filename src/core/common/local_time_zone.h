#pragma once

#include <QTimeZone>

// The process's local time zone, set once at start-up (UTC when the desktop's is unknown).
namespace LocalTimeZone {
// Makes the desktop's zone the local one; throws std::runtime_error when it has none the
// time-zone database knows.
void configureFromDesktop();
void useUtc();
QTimeZone current();
} // namespace LocalTimeZone
