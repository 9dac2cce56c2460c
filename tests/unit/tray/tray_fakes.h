/*
 * Supplies the fakes and the fixture that tray tests are built from. The test fills the shared
 * logs with seeds and failures, calls make(), and then reads the same logs to see what the tray
 * asked for. The seeds must be set before make(), because building the tray already reads them.
 */
#pragma once

#include "core/desktop/desktop_window.h"
#include "core/services/logging/logger.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/system_tray/tray_services.h"
#include "features/window/window_notifier.h"
#include "unit/tray/fake_tray_icon.h"
#include "unit/vpn/fake_tunnel_services.h"

#include <QStringList>

// Shared between a test and the fake services: calls is written by the fake, the other fields are
// set by the test. Without a seedSelection the tray starts with nothing selected.
struct TrayServiceLog {
    QStringList calls;
    std::optional<TraySelection> seedSelection;
    RoutingMode seedRouting = RoutingMode::full;
    // The holders behind the services cannot be made (no store).
    bool watchFails = false;
};

class FakeTrayServices : public TrayServices {
public:
    explicit FakeTrayServices(std::shared_ptr<TrayServiceLog> log)
        : m(std::move(log))
    {
    }
    void watch(SystemTrayNotifier& tray) override
    {
        // Throws before either seed is passed on, so the tray gets no routing mode and no
        // selection from here.
        if (m->watchFails)
            throw std::runtime_error("No service is registered for type LocalStorageService");
        tray.setRoutingMode(m->seedRouting);
        tray.setSelection(m->seedSelection);
    }
    void selectSmartLocation() override { m->calls << QStringLiteral("smart location stored"); }
    void storeCatalogueChoice(const TrayLocation& l) override { m->calls << QStringLiteral("stored ") + l.tag; }
    void setRoutingMode(RoutingMode mode) override { m->calls << QStringLiteral("routing ") + enumName(mode); }
    void openJoinServer() override { m->calls << QStringLiteral("join page"); }
    QString flagPath(const QString& code) override
    {
        // "DE" gives "assets/images/flags/de.png"; an empty code gives an empty path instead of
        // one ending in "/.png".
        return code.isEmpty() ? QString() : QStringLiteral("assets/images/flags/") + code.toLower() + QStringLiteral(".png");
    }

private:
    std::shared_ptr<TrayServiceLog> m;
};

// Keeps every log record.
class RecordingPrinter : public LogPrinter {
public:
    void print(const LogRecord& record) override { records.push_back(record); }
    bool has(LogLevel level, const QString& message) const
    {
        return std::any_of(records.begin(), records.end(),
                           [&](const LogRecord& r) { return r.level == level && r.message == message; });
    }
    std::vector<LogRecord> records;
};

// A tray over fakes, with the real tunnel holder (over recording services) and a window
// holder whose exits are recorded.
struct TrayFixture {
    TunnelFixture tunnel;
    std::shared_ptr<TrayIconLog> icon = std::make_shared<TrayIconLog>();
    std::shared_ptr<TrayServiceLog> services = std::make_shared<TrayServiceLog>();
    QList<int> exits;
    WindowNotifier* window = nullptr;
    SystemTrayNotifier* tray = nullptr;

    // The body runs before the members are destroyed, so the container is reset while the tunnel
    // holder and the exit list that tray and window refer to still exist.
    ~TrayFixture() { StateContainer::instance().reset(); }

    // Window and tray live in the state container, where the window holder finds the tray.
    void make()
    {
        // The callback captures this, so the fixture has to stay at its address after make().
        window = new WindowNotifier(&DesktopWindow::instance(), [this](int code) { exits << code; });
        StateContainer::instance().overrideWith(window);
        tray = new SystemTrayNotifier(std::make_unique<FakeTrayServices>(services), std::make_unique<FakeTrayIcon>(icon),
                                      tunnel.vpn.get(), window);
        StateContainer::instance().overrideWith(tray);
    }
};
