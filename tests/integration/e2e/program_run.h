#pragma once

// Starts the real program binary beside the simulated core library, on the desktop and session
// bus this process prepared, and finds the tray menu it exports.
#include "integration/e2e/dbus_menu_client.h"
#include "support/status_notifier_desktop.h"

#include <QDBusObjectPath>
#include <QProcess>
#include <QTemporaryFile>

class ProgramRun {
public:
    // `scenario` is the simulated core's script (see simcore); the environment is this
    // process's, so HOME and the XDG directories must already be the run's own.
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

    // Rewrites the core's script; the core reads it again on its next call.
    void setScenario(const QByteArray& scenario)
    {
        m_scenario.resize(0);
        m_scenario.write(scenario);
        m_scenario.flush();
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

private:
    QTemporaryFile m_scenario;
    QProcess m_process;
};
