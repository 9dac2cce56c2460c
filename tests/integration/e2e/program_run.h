#pragma once

// Starts the real program binary beside the simulated core library, on the desktop and session
// bus this process prepared, and finds the tray menu it exports.
#include "core/localization/i18n.h"
#include "integration/e2e/accessible_tree.h"
#include "integration/e2e/dbus_menu_client.h"
#include "support/status_notifier_desktop.h"

#include <QDBusObjectPath>
#include <QProcess>
#include <QTemporaryFile>

class ProgramRun {
public:
    // `scenario` is the simulated core's script (see simcore); the environment is this
    // process's, so HOME and the XDG directories must already be the run's own. An
    // AccessibilityBusLauncher must be on the bus for the window to be read.
    explicit ProgramRun(const QByteArray& scenario, const QProcessEnvironment& extra = {})
    {
        if (m_scenario.open()) {
            m_scenario.write(scenario);
            m_scenario.flush();
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HALVIX_SIM_SCENARIO"), m_scenario.fileName());
        environment.insert(QStringLiteral("HALVIX_LIB_PATH"), QStringLiteral(HALVIX_BINARY_DIR "/libhalvix.so"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Its window is read through the accessibility tree (see AccessibleTree).
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(HALVIX_BINARY_DIR "/halvix"), {});
    }

    ~ProgramRun()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QProcess& process() { return m_process; }

    // The menu of the program's tray item, once the item is in the panel.
    static std::optional<TrayMenu> trayMenu(const StatusNotifierDesktop& desktop)
    {
        const auto item = desktop.lastItem();
        if (!item)
            return std::nullopt;
        const QString path = item->property(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        if (path.isEmpty())
            return std::nullopt;
        return TrayMenu(item->service, path);
    }

    // A first start opens the introduction over the home screen. It is left by its skip button,
    // or by the back button of a page that stands in for it: false when it is still there after
    // `timeoutMs`.
    static bool leaveIntroduction(AccessibleTree& tree, int timeoutMs)
    {
        const QStringList ways = {i18n(QStringLiteral("skip_introduction")), i18n(QStringLiteral("back"))};
        const auto shownWay = [&] {
            const QStringList names = tree.shownNames();
            for (const QString& way : ways)
                if (names.contains(way))
                    return way;
            return QString();
        };
        QElapsedTimer clock;
        clock.start();
        QString way;
        while ((way = shownWay()).isEmpty() && clock.elapsed() < timeoutMs)
            QTest::qWait(100);
        while (!way.isEmpty() && clock.elapsed() < timeoutMs) {
            tree.click(way);
            QTest::qWait(500);
            way = shownWay();
        }
        return way.isEmpty();
    }

private:
    QTemporaryFile m_scenario;
    QProcess m_process;
};
