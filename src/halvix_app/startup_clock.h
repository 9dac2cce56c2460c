#pragma once

// How long the process has existed, for measuring start-up from the moment the kernel created
// it: time spent loading shared libraries before main() counts too.
namespace StartupClock {

// Milliseconds from the process's start to now: the kernel's start time of this process
// (/proc/self/stat, in clock ticks since boot) against CLOCK_BOOTTIME. The start time is
// kept in whole ticks (10 ms on usual systems) and rounded down, so the figure can read up
// to one tick high. Negative when /proc cannot be read.
double msSinceProcessStart();

// Prints "first_frame_ms=<msSinceProcessStart()>" on stdout, at once: the start-up
// measurement's line, the same for the program and the benchmark's floors.
void reportFirstFrame();

// Processor time the calling thread has used so far, in milliseconds.
double threadCpuMs();

} // namespace StartupClock
