// Start-up to the first frame with content: the real program against a bare Qt Quick window,
// each started as a whole process, interleaved, on one kept home (warmed up by a first start
// of each, so the rounds measure an ordinary start, not the first one ever).
//
// Two clocks per start: this driver's own (from just before fork to the moment the child's
// "first_frame_ms=" line arrives; monotonic, sub-millisecond) and the figure the child reports
// itself (from the kernel's start time of the process, in whole clock ticks). The platform is
// whatever QT_QPA_PLATFORM says; scripts/bench runs it offscreen and under Xvfb with OpenGL.
//
//   bench_startup [rounds [program [floor]]]   (default: 15 rounds, the built halvix and bare window)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Start {
    double wallMs = 0;     // driver's clock: fork to the reported line
    double reportedMs = 0; // the child's own figure
    long peakRssKb = 0;
};

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs one start; nothing when the child did not report a frame and exit with status 0.
std::optional<Start> startOnce(const char* program)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    const double spawned = nowMs();
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        // Started from the kept home, so nothing a start leaves in its working directory
        // lands elsewhere.
        if (const char* home = std::getenv("HOME"); !home || chdir(home) != 0)
            _exit(126);
        dup2(out[1], STDOUT_FILENO);
        // What the programs log is not part of the measurement (and would drown its figures).
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);

    std::string text;
    std::optional<double> lineAt;
    bool ended = false; // the child closed its output (it is exiting)
    const double deadline = spawned + 60000;
    while (nowMs() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 1000) < 0 && errno != EINTR)
            break;
        if (!(fd.revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        text.append(buffer, size_t(n));
        if (!lineAt && text.find("first_frame_ms=") != std::string::npos && text.find('\n', text.find("first_frame_ms=")) != std::string::npos)
            lineAt = nowMs();
    }
    close(out[0]);
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!lineAt || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: no frame reported or exit status %d\n", program,
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return std::nullopt;
    }
    const size_t at = text.find("first_frame_ms=");
    return Start{*lineAt - spawned, std::strtod(text.c_str() + at + std::strlen("first_frame_ms="), nullptr),
                 usage.ru_maxrss};
}

struct Summary {
    double median, min, max;
};

Summary summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void printRow(const char* what, const std::vector<double>& program, const std::vector<double>& bare, const char* unit)
{
    const Summary p = summarise(program);
    const Summary b = summarise(bare);
    std::printf("%-28s halvix %8.1f %s (%.1f..%.1f)   bare %8.1f %s (%.1f..%.1f)   ratio %.2f\n", what, p.median, unit,
                p.min, p.max, b.median, unit, b.min, b.max, p.median / b.median);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    // One kept home for every start of both programs.
    char pattern[] = "/tmp/halvix-bench-startup-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string h = home;
    setenv("HOME", home, 1);
    for (const auto& [name, dir] : {std::pair{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/config"},
                                   {"XDG_CACHE_HOME", "/cache"}, {"XDG_STATE_HOME", "/state"}}) {
        std::filesystem::create_directories(h + dir);
        setenv(name, (h + dir).c_str(), 1);
    }
    setenv("HALVIX_EXIT_AFTER_FIRST_FRAME", "1", 1);
    setenv("HALVIX_LIB_PATH", HALVIX_CORE_LIBRARY, 1);
    if (getuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

    const char* programs[2] = {argc > 2 ? argv[2] : HALVIX_PROGRAM, argc > 3 ? argv[3] : HALVIX_BARE_WINDOW};
    // The first start of each fills the home (store, caches); the second is an ordinary start.
    for (int i = 0; i < 2; ++i)
        for (const char* p : programs)
            if (!startOnce(p))
                return 1;

    std::vector<double> wall[2], reported[2], rss[2];
    for (int round = 0; round < rounds; ++round) {
        // Alternate which one goes first, so neither always follows the other.
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            const std::optional<Start> s = startOnce(programs[which]);
            if (!s)
                return 1;
            wall[which].push_back(s->wallMs);
            reported[which].push_back(s->reportedMs);
            rss[which].push_back(double(s->peakRssKb) / 1024.0);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(h, ignored);

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("start-up to the first frame with content, %d rounds, platform %s (medians, min..max)\n", rounds,
                platform ? platform : "default");
    printRow("fork to first frame", wall[0], wall[1], "ms");
    printRow("self-reported first_frame", reported[0], reported[1], "ms");
    printRow("peak RSS", rss[0], rss[1], "MiB");
    return 0;
}
