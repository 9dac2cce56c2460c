/*
 * Stands in for a platform tray icon in unit tests. Requests change a log shared with the test, so
 * results stay readable after the icon itself has been handed to its owner. A test picks a failure
 * beforehand; set-up and menu installation check for it, each with its own field.
 */
#pragma once

#include "features/system_tray/tray_icon.h"

#include <QString>
#include <memory>

// What the fake tray icon was asked; a test may make any request fail.
struct TrayIconLog {
    int setUps = 0;
    int menusInstalled = 0;
    QString icon;
    QString toolTip;
    int popUps = 0;
    bool destroyed = false;
    enum class Failure { none, unavailable, platform } failSetUp = Failure::none, failUpdate = Failure::none;

    void fail(Failure kind, const char* what) const
    {
        if (kind == Failure::unavailable)
            throw TrayUnavailable(what);
        if (kind == Failure::platform)
            throw TrayPlatformError(what);
    }
};

class FakeTrayIcon : public TrayIcon {
public:
    explicit FakeTrayIcon(std::shared_ptr<TrayIconLog> log)
        : m(std::move(log))
    {
    }
    void setUp() override
    {
        // Throwing comes before counting, so a refused set-up leaves setUps unchanged.
        m->fail(m->failSetUp, "no tray here");
        ++m->setUps;
    }
    void setMenu(const QList<TrayMenuItem>&) override
    {
        // A refused menu is not counted either: menusInstalled holds accepted menus.
        m->fail(m->failUpdate, "menu refused");
        ++m->menusInstalled;
    }
    void setIcon(const QString& path) override { m->icon = path; }
    void setToolTip(const QString& text) override { m->toolTip = text; }
    void popUpMenu() override { ++m->popUps; }
    void destroy() override { m->destroyed = true; }

private:
    std::shared_ptr<TrayIconLog> m;
};
