// The log viewer on a core log of about 100 MB: opening it (only its end is read), the page
// drawn over it, taking a burst of new lines, and parsing keyed lines. The floor of the drawn
// page is reading and splitting the log's tail (BM_OpenLargeLog). The page's benchmark also
// reads the tail after each page it opens (twice, timing the warm second read, as the floor's
// own loop does) and reports the ratio of the two medians ("ratio"), so that a machine whose
// speed drifts during the run weighs on both sides alike.
#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "core/utils/app_storage_utils.h"
#include "core/widgets/kit_setup.h"
#include "features/logs/diagnostic_log_model.h"
#include "features/logs/log_line.h"
#include "features/logs/log_tail.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
QByteArray line(int i)
{
    return "time=\"2026-01-02 03:04:05.678\" level=info service=tunnel duration=" + QByteArray::number(i % 900) +
           "ms msg=\"a line of the core's log, number " + QByteArray::number(i) + "\"\n";
}

// A log file of about `megabytes` MB, made once per run.
QString bigLog(int megabytes)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/halvix.log");
    if (QFile::exists(path))
        return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block;
    for (int i = 0; block.size() < 1024 * 1024; ++i)
        block += line(i);
    for (int i = 0; i < megabytes; ++i)
        file.write(block);
    return path;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_OpenLargeLog(benchmark::State& state)
{
    const QString path = bigLog(100);
    for (auto _ : state) {
        LogTail tail(path);
        tail.poll();
        benchmark::DoNotOptimize(tail.lines().size());
    }
}
BENCHMARK(BM_OpenLargeLog)->Unit(benchmark::kMillisecond);

void BM_ModelOpensLargeLog(benchmark::State& state)
{
    const QString path = bigLog(100);
    const QString dir = path.section(u'/', 0, -2);
    for (auto _ : state) {
        DiagnosticLogModel model([dir] { return dir; }, LogTail::kDefaultMaxLines);
        model.start();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelOpensLargeLog)->Unit(benchmark::kMillisecond);

// The log page opened on the program's own log (made as large as the others, or empty: what
// the page itself costs) to its first drawn frame.
void BM_LogPageToDrawnFrame(benchmark::State& state)
{
    const QString own = AppStorageUtils::appLogFile();
    QFile::remove(own);
    const bool placed = state.range(0) > 0 ? QFile::link(bigLog(100), own) : QFile(own).open(QIODevice::WriteOnly);
    if (!placed) {
        state.SkipWithError("could not place the log");
        return;
    }
    QQuickWindow window;
    window.resize(390, 800);
    QQmlEngine engine;
    // As in the program, whose window is made by its engine: items a view makes beyond what it
    // shows are built between frames, not before the first.
    engine.setIncubationController(window.incubationController());
    installKit(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/logs/LogsScreen.qml")));
    QElapsedTimer clock;
    std::vector<double> pageMs;
    std::vector<double> floorMs;
    for (auto _ : state) {
        clock.start();
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
        page->setSize(QSizeF(390, 800));
        page->setParentItem(window.contentItem());
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.grabWindow());
        pageMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Taking the page down is not part of showing it.
        state.PauseTiming();
        // What the user waits for is the end of the log drawn over the whole list: a page that
        // showed less would not be what is measured.
        const QQuickItem* list = findItem(page.get(), QStringLiteral("logs.list"));
        const bool atEnd = list && list->height() > 0 && list->property("contentHeight").toDouble() > list->height() &&
                           list->property("atYEnd").toBool();
        if (state.range(0) > 0 && !atEnd) {
            state.SkipWithError("the page did not open at the end of the log");
            break;
        }
        page->setParentItem(nullptr);
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Timed the second time: warm, as in the floor's own benchmark.
        for (int pass = 0; state.range(0) > 0 && pass < 2; ++pass) {
            clock.start();
            LogTail tail(bigLog(100));
            tail.poll();
            benchmark::DoNotOptimize(tail.lines().size());
        }
        if (state.range(0) > 0)
            floorMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    if (!floorMs.empty()) {
        state.counters["floor_ms"] = median(floorMs);
        state.counters["ratio"] = median(pageMs) / median(floorMs);
    }
}
BENCHMARK(BM_LogPageToDrawnFrame)->ArgName("megabytes")->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_AppendBurst(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/halvix.log");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    LogTail tail(path);
    QByteArray burst;
    for (int i = 0; i < state.range(0); ++i)
        burst += line(i);
    for (auto _ : state) {
        file.write(burst);
        file.flush();
        tail.poll();
    }
}
BENCHMARK(BM_AppendBurst)->Arg(10)->Arg(1000);

void BM_ParseLine(benchmark::State& state)
{
    const QString text = QString::fromUtf8(line(42));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseLogLine(text));
}
BENCHMARK(BM_ParseLine);
} // namespace

int main(int argc, char** argv)
{
    TestEnvironment env;
    QGuiApplication app(argc, argv);
    sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
