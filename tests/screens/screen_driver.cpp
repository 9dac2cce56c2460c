// Renders the program's home screen in each tunnel state and its server selection screen to
// PNG. Each screen is a fresh run of the real program on the simulated core, on a private X
// server and session bus with a status-notifier panel; it is brought to its state as a user
// would: the tray menu's connect row, and clicks on the window's controls, found where the
// accessibility tree places them (the settings pages are reached through the menu).
//   screen_driver --out DIR [--dark] [--locale CODE]
// --locale runs the program as on a desktop in that language ("fa_IR", "zh_Hans") and adds
// the first introduction page as DIR/onboarding_{light,dark}.png.
#include "core/common/app_assets.h"
#include "core/localization/i18n.h"
#include "core/localization/locale_codes.h"
#include "core/localization/localization.h"
#include "integration/e2e/program_run.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Shot {
    const char* name;
    QByteArray scenario;
    bool connect = false;      // switch on from the tray menu
    bool openSelection = false; // click the location tile's arrow
    int settleMs = 1500;       // after the last step, for the core's posts and the animations
    QStringList clicks = {};   // then these controls, by their accessible names, in order
};

QByteArray scenarioFile(const char* name)
{
    QFile f(QStringLiteral(HALVIX_SCENARIO_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A dark desktop palette, as the desktop's own settings file states it.
const char kDarkPalette[] = R"([Colors:Window]
BackgroundNormal=32,33,36
ForegroundNormal=230,230,230
[Colors:View]
BackgroundNormal=24,25,28
ForegroundNormal=230,230,230
[Colors:Button]
BackgroundNormal=45,46,50
ForegroundNormal=230,230,230
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=255,255,255
)";

// Waits while the event loop runs until `done` holds or `ms` have passed.
template <typename F>
bool waitFor(F done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The language the program is run in; empty for the desktop's own.
QString g_locale;

// The desktop's locale name for a program locale code (the two Chinese scripts by region).
QString desktopLocale(const QString& code)
{
    if (code == QLatin1String("zh_Hans"))
        return QStringLiteral("zh_CN.UTF-8");
    if (code == QLatin1String("zh_Hant"))
        return QStringLiteral("zh_TW.UTF-8");
    return code + QStringLiteral(".UTF-8");
}

QString xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool render(const StatusNotifierDesktop& desktop, const Shot& shot, bool dark, const QString& out)
{
    TestEnvironment env;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    extra.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    if (dark) {
        // The program follows the desktop's palette when no theme is stored.
        QDir().mkpath(env.home() + QStringLiteral("/config"));
        QFile globals(env.home() + QStringLiteral("/config/kdeglobals"));
        if (!globals.open(QIODevice::WriteOnly))
            return false;
        globals.write(kDarkPalette);
        globals.close();
        extra.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        extra.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    }
    if (!g_locale.isEmpty()) {
        extra.insert(QStringLiteral("LANG"), desktopLocale(g_locale));
        extra.insert(QStringLiteral("LC_ALL"), desktopLocale(g_locale));
    }
    const bool introduction = qstrcmp(shot.name, "onboarding") == 0;
    ProgramRun run(shot.scenario, extra);
    if (!run.process().waitForStarted(10000))
        return false;
    const QString pid = QString::number(run.process().processId());

    QString window;
    std::optional<TrayMenu> menu;
    const bool up = waitFor([&] {
        window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                     .section(u'\n', 0, 0);
        menu = ProgramRun::trayMenu(desktop);
        return !window.isEmpty() && menu && menu->row(i18n(QStringLiteral("connect")));
    }, 60000);
    if (!up) {
        qWarning("screen_driver: %s: the program did not come up", shot.name);
        return false;
    }
    AccessibleTree tree(run.process().processId());
    if (introduction)
        waitFor([&] { return tree.shownNames().contains(i18n(QStringLiteral("skip_introduction"))); }, 30000);
    else if (!ProgramRun::leaveIntroduction(tree, 30000))
        qWarning("screen_driver: %s: the introduction stayed", shot.name);
    QTest::qWait(1000);
    const QString uiLog = env.appDirectory() + QStringLiteral("/logs/halvix_ui.log");
    if (shot.connect
        && !menu->clickUntil(i18n(QStringLiteral("connect")), true,
                             [&] { return readTextFile(uiLog).contains(QStringLiteral("Starting VPN")); }, 30000))
        qWarning("screen_driver: %s: the switch did not move", shot.name);
    if (shot.openSelection && !tree.click(i18n(QStringLiteral("server_selection"))))
        qWarning("screen_driver: %s: no way to the server selection", shot.name);
    for (const QString& name : shot.clicks)
        if (!waitFor([&] { return tree.click(name); }, 10000))
            qWarning("screen_driver: %s: nothing to click named %s", shot.name, qPrintable(name));
    // The pointer leaves the window so that no row shows its hover colour.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    QTest::qWait(shot.settleMs);

    const QPixmap image = QGuiApplication::primaryScreen()->grabWindow(window.toULongLong());
    const QString path = QStringLiteral("%1/%2_%3.png").arg(out, QLatin1String(shot.name),
                                                            dark ? QStringLiteral("dark") : QStringLiteral("light"));
    const bool saved = image.save(path);
    if (auto quit = menu->row(i18n(QStringLiteral("quit"))))
        menu->click(*quit);
    waitFor([&] { return run.process().state() == QProcess::NotRunning; }, 15000);
    if (saved)
        qInfo("screen_driver: %s", qPrintable(path));
    return saved;
}
} // namespace

int main(int argc, char* argv[])
{
    StatusNotifierDesktop desktop;
    if (!desktop.prepare()) {
        qWarning("screen_driver: needs Xvfb and dbus-daemon");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!desktop.start())
        return 2;
    AccessibilityBusLauncher a11yBus;
    if (!a11yBus.registerOnBus())
        return 2;
    const QStringList args = app.arguments();
    const qsizetype outAt = args.indexOf(QStringLiteral("--out"));
    const QString out = outAt > 0 && outAt + 1 < args.size() ? args.at(outAt + 1) : QStringLiteral(".");
    const bool dark = args.contains(QStringLiteral("--dark"));
    QDir().mkpath(out);
    Localization::loadTranslations(AppAssets::directory());
    // The tray's rows and the window's controls are found by their texts in that language.
    if (const qsizetype at = args.indexOf(QStringLiteral("--locale")); at > 0 && at + 1 < args.size()) {
        g_locale = args.at(at + 1);
        Localization::setCurrentLocaleCode(g_locale);
    }
    // In another language, the introduction's first page too.
    const bool introductionShown = g_locale.isEmpty()
                                   || render(desktop, {"onboarding", R"({"functions": {}})"}, dark, QDir(out).absolutePath());

    const QList<Shot> shots = {
        {"home_disconnected", R"({"functions": {}})"},
        {"home_connecting", R"({"tunnelDelayMs": 600000, "functions": {}})", true},
        {"home_connected", R"({"tunnelDelayMs": 300, "functions": {}})", true, false, 3500},
        {"home_error", scenarioFile("tunnel-connect-fails.json"), true, false, 2500},
        {"server_selection", R"({"functions": {}})", false, true, 2500},
        {"setting", R"({"functions": {}})", false, false, 1500, {i18n("settings")}},
        {"vpn_setting", R"({"functions": {}})", false, false, 1500, {i18n("settings"), i18n("vpn_settings")}},
        {"smart_routing", R"({"functions": {}})", false, false, 1500, {i18n("routing_mode")}},
        {"appearance", R"({"functions": {}})", false, false, 1500,
         {i18n("settings"), i18n("appearance") + ", " + i18n("system")}},
        {"language", R"({"functions": {}})", false, false, 1500,
         {i18n("settings"), i18n("language") + ", " + LocaleCodes::displayLanguage(Localization::currentLocaleCode())}},
        {"developer_mode", R"({"functions": {}})", false, false, 1500, {i18n("settings"), i18n("developer_mode")}},
        // Split tunnelling is turned on by its switch on its page before the lists are opened.
        {"split_tunneling", R"({"functions": {}})", false, false, 1500,
         {i18n("settings"), i18n("vpn_settings"), i18n("split_tunneling"), i18n("split_tunneling") + "::push button"}},
        {"apps_split_tunneling", R"({"functions": {}})", false, false, 2500,
         {i18n("settings"), i18n("vpn_settings"), i18n("split_tunneling"), i18n("split_tunneling") + "::push button",
          i18n("apps") + "::push button"}},
        {"website_split_tunneling", R"({"functions": {}})", false, false, 1500,
         {i18n("settings"), i18n("vpn_settings"), i18n("split_tunneling"), i18n("split_tunneling") + "::push button",
          i18n("websites") + "::push button"}},
        {"support", R"({"functions": {}})", false, false, 1500, {i18n("settings"), i18n("support")}},
        {"logs", R"({"functions": {}})", false, false, 2500,
         {i18n("settings"), i18n("support"), i18n("diagnostic_logs") + "::push button"}},
    };
    int failed = 0;
    for (const Shot& shot : shots)
        failed += render(desktop, shot, dark, QDir(out).absolutePath()) ? 0 : 1;
    return failed == 0 && introductionShown ? 0 : 1;
}
