// Start-up to the first frame with content, and to the page that stays (the first frame that
// shows the page no later frame changes: the introduction until it is completed, else home):
// the real program against two floors' first frames, each started as a whole process,
// interleaved, on one kept home (warmed up by a first start of each, so the rounds measure an
// ordinary start, not the first one ever). The floors: a minimal Qt Quick application with
// the same kinds of parts as the program (control style, SVG image, 200-row list, tray icon),
// against which the targets are set, and a bare Qt Quick window (Gui, Qml and Quick only).
//
// Two clocks per start: this driver's own (from just before fork to the moment the child's
// "first_frame_ms=" line arrives; monotonic, sub-millisecond) and the figure the child reports
// itself (from the kernel's start time of the process, in whole clock ticks). The program also
// reports the UI thread's processor time spent building its root view with the first page
// ("root_view_cpu_ms=", asked for with HALVIX_REPORT_ROOT_VIEW=1). The platform is whatever QT_QPA_PLATFORM says; scripts/bench runs it
// offscreen and under Xvfb with OpenGL.
//
//   bench_startup [rounds]   (default: 15 rounds)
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
    double rootViewCpuMs = -1; // the program only
};

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a start waits for: the first frame, or (the program only) the page that stays.
enum class Until { FirstFrame, PageThatStays };

const char* markerOf(Until until) { return until == Until::FirstFrame ? "first_frame_ms=" : "page_that_stays_ms="; }

// Runs one start; nothing when the child did not report a frame and exit with status 0.
std::optional<Start> startOnce(const char* program, Until until = Until::FirstFrame)
{
    const char* marker = markerOf(until);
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
        if (until == Until::PageThatStays) {
            unsetenv("HALVIX_EXIT_AFTER_FIRST_FRAME");
            setenv("HALVIX_EXIT_AFTER_PAGE_THAT_STAYS", "1", 1);
        }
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
        if (!lineAt && text.find(marker) != std::string::npos && text.find('\n', text.find(marker)) != std::string::npos)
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
    const size_t at = text.find(marker);
    Start start{*lineAt - spawned, std::strtod(text.c_str() + at + std::strlen(marker), nullptr), usage.ru_maxrss};
    constexpr const char* kRootView = "root_view_cpu_ms=";
    if (const size_t rv = text.find(kRootView); rv != std::string::npos)
        start.rootViewCpuMs = std::strtod(text.c_str() + rv + std::strlen(kRootView), nullptr);
    return start;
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

constexpr int kPrograms = 3; // the program, the minimal application, the bare window

void printRow(const char* what, const std::vector<double> (&values)[kPrograms], const char* unit)
{
    const Summary p = summarise(values[0]);
    const Summary m = summarise(values[1]);
    const Summary b = summarise(values[2]);
    std::printf("%-28s halvix %7.1f %s (%.1f..%.1f)  minimal app %7.1f (%.1f..%.1f)  bare %7.1f (%.1f..%.1f)  "
                "ratio %.2f (bare %.2f)\n",
                what, p.median, unit, p.min, p.max, m.median, m.min, m.max, b.median, b.min, b.max, p.median / m.median,
                p.median / b.median);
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
                                   {"XDG_CACHE_HOME", "/cache"}, {"XDG_STATE_HOME", "/state"},
                                   // Its own, so that a program already running elsewhere is not
                                   // handed the start as a second instance.
                                   {"XDG_RUNTIME_DIR", "/runtime"}}) {
        std::filesystem::create_directories(h + dir);
        std::filesystem::permissions(h + dir, std::filesystem::perms::owner_all);
        setenv(name, (h + dir).c_str(), 1);
    }
    setenv("HALVIX_EXIT_AFTER_FIRST_FRAME", "1", 1);
    setenv("HALVIX_REPORT_ROOT_VIEW", "1", 1);
    setenv("HALVIX_LIB_PATH", HALVIX_CORE_LIBRARY, 1);
    if (getuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

    const char* programs[kPrograms] = {HALVIX_PROGRAM, HALVIX_MINIMAL_APP, HALVIX_BARE_WINDOW};
    // The first start of each fills the home (store, caches); the second is an ordinary start.
    for (int i = 0; i < 2; ++i)
        for (const char* p : programs)
            if (!startOnce(p))
                return 1;

    // The program's start up to `until` against the floors' first frames, interleaved.
    struct Series {
        std::vector<double> wall[kPrograms], reported[kPrograms], rss[kPrograms];
        std::vector<double> rootViewCpu;
    };
    const auto measure = [&](Until until) -> std::optional<Series> {
        Series r;
        for (int round = 0; round < rounds; ++round) {
            // Rotate which one goes first, so none always follows another.
            for (int k = 0; k < kPrograms; ++k) {
                const int which = (round + k) % kPrograms;
                const std::optional<Start> s = startOnce(programs[which], which == 0 ? until : Until::FirstFrame);
                if (!s)
                    return std::nullopt;
                r.wall[which].push_back(s->wallMs);
                r.reported[which].push_back(s->reportedMs);
                r.rss[which].push_back(double(s->peakRssKb) / 1024.0);
                if (which == 0 && s->rootViewCpuMs >= 0)
                    r.rootViewCpu.push_back(s->rootViewCpuMs);
            }
        }
        return r;
    };
    // The introduction is the page that stays until it is completed, which no measured start
    // does; then home is, once the stored settings say the introduction was seen.
    const std::optional<Series> first = measure(Until::FirstFrame);
    const std::optional<Series> intro = first ? measure(Until::PageThatStays) : std::nullopt;
    const bool seen = intro && std::system(HALVIX_INTRO_SEEN) == 0;
    const std::optional<Series> atHome = seen ? measure(Until::PageThatStays) : std::nullopt;
    std::error_code ignored;
    std::filesystem::remove_all(h, ignored);
    if (!atHome)
        return 1;

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("start-up to the first frame with content, %d rounds, platform %s (medians, min..max)\n", rounds,
                platform ? platform : "default");
    printRow("fork to first frame", first->wall, "ms");
    printRow("self-reported first_frame", first->reported, "ms");
    printRow("peak RSS", first->rss, "MiB");
    std::printf("start-up to the page that stays (halvix) against the floors' first frames\n");
    // Self-reported only: the program tells of that frame once no later one has changed it.
    printRow("introduction, self-reported", intro->reported, "ms");
    printRow("home, self-reported", atHome->reported, "ms");
    // Under the introduction (a first start) home's body comes after the first frame.
    const auto printRootView = [](const char* what, const std::vector<double>& values) {
        if (values.empty())
            return;
        const Summary r = summarise(values);
        std::printf("%-28s halvix %7.1f ms (%.1f..%.1f) of the UI thread's processor time\n", what, r.median, r.min,
                    r.max);
    };
    printRootView("root view, first start", first->rootViewCpu);
    printRootView("root view, home", atHome->rootViewCpu);
    return 0;
}
