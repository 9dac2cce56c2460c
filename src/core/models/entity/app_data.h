#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// An application for split tunnelling. Deliberately without operator==: two apps are the
// same only when they are the same object.
struct AppData {
    int64_t id = 0;
    QString name{};
    QString bundleId{};
    std::optional<QByteArray> iconBytes{}; // absent is distinct from an empty icon
    QString iconPath{};
    QString appPath{};
    bool isEnabled = false;
    int64_t lastUpdateTime = 0;
    bool removed = false;
    // Set on apps read from the store without their icon (lists read thousands of rows and
    // draw a few): the icon stays in the row with this id, to be read when it is shown
    // (LocalStorageService::getAppIcon). A save of such an app without iconBytes keeps the
    // stored icon; clear the flag to store the app without one.
    bool iconInStore = false;

    // The same app (id included) with isEnabled set.
    AppData copyWith() const
    {
        AppData c = *this;
        c.isEnabled = true;
        return c;
    }
};
