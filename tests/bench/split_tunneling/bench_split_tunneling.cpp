// The list of 2,000 installed applications with icons: from the core's answer to a drawn page,
// and one search keystroke to the drawn, filtered list. The floor is parsing the same answer
// as plain JSON, measured in the same run.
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
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

namespace {
QString answerOf2000Apps()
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
                        {"bundleId", "org.example.app" + std::to_string(i)},
                        {"appPath", "/usr/bin/app" + std::to_string(i)},
                        {"iconPath", ""},
                        {"icon", png.toBase64().toStdString()}});
    return QString::fromStdString(list.dump());
}

const QString& answer()
{
    static const QString text = answerOf2000Apps();
    return text;
}

SplitTunnelingServices services()
{
    SplitTunnelingServices s;
    s.enabledApps = [] { return QList<AppData>(); };
    s.saveApps = [](const QList<AppData>&) { return QtFuture::makeReadyFuture(); };
    s.loadInstalledApps = [] { return QtFuture::makeReadyFuture(Result<QString>(answer())); };
    return s;
}

// A window showing the applications page over a fresh set of holders.
struct Page {
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> item;

    Page()
    {
        window.resize(390, 800);
        installKit(engine);
        QQmlComponent c(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/split_tunneling/AppsSplitTunnelingScreen.qml")));
        item.reset(qobject_cast<QQuickItem*>(c.create()));
        item->setSize(QSizeF(390, 800));
        item->setParentItem(window.contentItem());
    }
    ~Page() { item->setParentItem(nullptr); }
    void draw() { benchmark::DoNotOptimize(window.grabWindow()); }
};

AppsDataNotifier* fresh()
{
    StateContainer::instance().reset();
    auto* data = new AppsDataNotifier(services());
    StateContainer::instance().overrideWith(data);
    StateContainer::instance().overrideWith(new SplitTunnelingApps(services(), [data] { return data->installedSnapshot(); }));
    return data;
}

// Until the list has arrived (it is read on a worker) and what it set off has run.
void drain(const AppsDataNotifier* data)
{
    while (data->isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

static void BM_Floor_ParseJson(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(answer().toStdString()));
}
BENCHMARK(BM_Floor_ParseJson)->Unit(benchmark::kMillisecond);

static void BM_AnswerToDrawnPage(benchmark::State& state)
{
    for (auto _ : state) {
        const AppsDataNotifier* data = fresh();
        Page page;
        drain(data);
        page.draw();
    }
}
BENCHMARK(BM_AnswerToDrawnPage)->Unit(benchmark::kMillisecond);

static void BM_SearchKeystroke(benchmark::State& state)
{
    const AppsDataNotifier* data = fresh();
    Page page;
    drain(data);
    page.draw();
    auto* model = page.item->findChild<AppsSplitTunnelingModel*>();
    bool narrow = false;
    for (auto _ : state) {
        model->setSearchText(narrow ? QStringLiteral("application 1") : QStringLiteral("application"));
        narrow = !narrow;
        page.draw();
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
    StateContainer::instance().reset();
    return 0;
}
