#include "halvix_app/startup_clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace StartupClock {

double msSinceProcessStart()
{
    // Read with plain C calls: this also runs in tools that link nothing but the toolkit.
    char buffer[1024];
    FILE* stat = std::fopen("/proc/self/stat", "re");
    if (!stat)
        return -1;
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    buffer[length] = '\0';
    // The command name (field 2) may hold spaces and parentheses: count fields after its
    // last ')'. The start time is field 22, the 20th after the name.
    const char* field = std::strrchr(buffer, ')');
    if (!field)
        return -1;
    for (int i = 0; i < 20 && field; ++i) {
        field = std::strchr(field + 1, ' ');
    }
    if (!field)
        return -1;
    const unsigned long long startTicks = std::strtoull(field + 1, nullptr, 10);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double startedMs = double(startTicks) * 1000.0 / double(ticksPerSecond);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startedMs;
}

void reportFirstFrame()
{
    std::printf("first_frame_ms=%.1f\n", msSinceProcessStart());
    std::fflush(stdout);
}

double threadCpuMs()
{
    timespec used{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0)
        return -1;
    return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}

} // namespace StartupClock
