// The log viewer on a core log of about 100 MB: opening it (only its end is read), taking a
// burst of new lines, and parsing keyed lines.
#include "features/logs/diagnostic_log_model.h"
#include "features/logs/log_line.h"
#include "features/logs/log_tail.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
