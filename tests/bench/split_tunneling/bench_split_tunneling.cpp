// The list of 2,000 installed applications with icons: from the core's answer to a drawn page,
// and one search keystroke to the drawn, filtered list. The floor is parsing the same answer
// as plain JSON, measured in the same run (BM_Floor_ParseJson). The page's benchmark also
// parses its answer after each page it opens (twice, timing the warm second parse, as the
// floor's own loop does) and reports the ratio of the two medians ("ratio"), so that a
// machine whose speed drifts during the run weighs on both sides alike.
//
// The program's engine and window outlive its pages, and a page is open (showing that the list
// is loading) while the core enumerates the applications, so both are made once here; what is
// timed is what the user waits for once the core has answered.
#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "core/widgets/kit_setup.h"
#include "features/split_tunneling/app_icons.h"
#include "features/split_tunneling/apps_data_notifier.h"
#include "features/split_tunneling/split_tunneling_apps.h"
#include "features/split_tunneling/split_tunneling_page_models.h"
#include "halvix/installed_apps.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
// Each round's apps have their own ids, so that no icon comes from an earlier round's caches.
QString answerOf2000Apps(int round)
{
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < 2000; ++i)
        list.push_back({{"name", "Application " + std::to_string(i * 7919 % 2000)},
                        {"bundleId", "org.example.r" + std::to_string(round) + ".app" + std::to_string(i)},
                        {"appPath", "/usr/bin/app" + std::to_string(i)},
                        {"iconPath", ""},
                        {"icon", png.toBase64().toStdString()}});
    return QString::fromStdString(list.dump());
}

int rounds = 0;

// The core's answer, made beforehand and given when the benchmark says so.
struct PendingAnswer {
    QString text = answerOf2000Apps(++rounds);
    QPromise<Result<QString>> promise;
    void give()
    {
        promise.addResult(Result<QString>(text));
        promise.finish();
    }
};

SplitTunnelingServices services(std::shared_ptr<PendingAnswer> pending)
{
    SplitTunnelingServices s;
    s.enabledApps = [] { return QList<AppData>(); };
    s.saveApps = [](const QList<AppData>&) { return QtFuture::makeReadyFuture(); };
    s.loadInstalledApps = [pending] {
        pending->promise.start();
        return pending->promise.future();
    };
    return s;
}

// The program's engine and window, made once.
struct Program {
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> page;

    Program()
    {
        window.resize(390, 800);
        // As in the program, whose window is made by its engine: items a view makes beyond
        // what it shows are built between frames, not before the first.
        engine.setIncubationController(window.incubationController());
        installKit(engine);
        page = std::make_unique<QQmlComponent>(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/split_tunneling/AppsSplitTunnelingScreen.qml")));
    }
    void draw() { benchmark::DoNotOptimize(window.grabWindow()); }
};

std::unique_ptr<Program> made;

Program& program()
{
    if (!made)
        made = std::make_unique<Program>();
    return *made;
}

// The applications page, open over a fresh set of holders, drawn while the core's answer is
// awaited.
struct OpenPage {
    std::shared_ptr<PendingAnswer> pending = std::make_shared<PendingAnswer>();
    const AppsDataNotifier* data = nullptr;
    std::unique_ptr<QQuickItem> item;

    OpenPage()
    {
        // Only the holders behind this page are new: the engine keeps the others it reached.
        StateContainer::instance().overrideWith(new AppIconCache);
        auto* d = new AppsDataNotifier(services(pending));
        StateContainer::instance().overrideWith(d);
        StateContainer::instance().overrideWith(
            new SplitTunnelingApps(services(pending), [d] { return d->installedSnapshot(); }));
        data = d;
        item.reset(qobject_cast<QQuickItem*>(program().page->create()));
        item->setSize(QSizeF(390, 800));
        item->setParentItem(program().window.contentItem());
        QCoreApplication::processEvents();
        program().draw();
    }
    ~OpenPage() { item->setParentItem(nullptr); }

    // Until the list has arrived (it is read on a worker) and what it set off has run.
    void drain() const
    {
        while (data->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};
} // namespace

static void BM_Floor_ParseJson(benchmark::State& state)
{
    const QString answer = answerOf2000Apps(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(answer.toStdString()));
}
BENCHMARK(BM_Floor_ParseJson)->Unit(benchmark::kMillisecond);

// The worker's part: the answer read into records, icons decoded.
static void BM_ReadAnswer(benchmark::State& state)
{
    const QString answer = answerOf2000Apps(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(InstalledApps::parse(answer, {}));
}
BENCHMARK(BM_ReadAnswer)->Unit(benchmark::kMillisecond);

static double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

static void BM_AnswerToDrawnPage(benchmark::State& state)
{
    QElapsedTimer clock;
    std::vector<double> pageMs;
    std::vector<double> floorMs;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<OpenPage>();
        state.ResumeTiming();
        clock.start();
        page->pending->give();
        page->drain();
        program().draw();
        pageMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        const std::string answer = page->pending->text.toStdString();
        page.reset();
        // Timed the second time: warm, as in the floor's own benchmark.
        for (int pass = 0; pass < 2; ++pass) {
            clock.start();
            benchmark::DoNotOptimize(nlohmann::ordered_json::parse(answer));
        }
        floorMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = median(floorMs);
    state.counters["ratio"] = median(pageMs) / median(floorMs);
}
BENCHMARK(BM_AnswerToDrawnPage)->Unit(benchmark::kMillisecond);

static void BM_SearchKeystroke(benchmark::State& state)
{
    OpenPage page;
    page.pending->give();
    page.drain();
    program().draw();
    auto* model = page.item->findChild<AppsSplitTunnelingModel*>();
    bool narrow = false;
    for (auto _ : state) {
        model->setSearchText(narrow ? QStringLiteral("application 1") : QStringLiteral("application"));
        narrow = !narrow;
        program().draw();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    TestEnvironment env;
    QGuiApplication app(argc, argv);
    sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.reset();
    StateContainer::instance().reset();
    return 0;
}
