#pragma once

#include <QString>

// The operating system as the issue report names it.
namespace DeviceUtils {

struct DeviceAndModel {
    QString device; // NAME of os-release
    QString model;  // PRETTY_NAME of os-release
};

// NAME and PRETTY_NAME from /etc/os-release, else /usr/lib/os-release; each "Linux" when
// missing, as the os-release format prescribes.
DeviceAndModel getDeviceAndModel();
// The same from the os-release text given.
DeviceAndModel parseOsRelease(const QString& text);

} // namespace DeviceUtils
