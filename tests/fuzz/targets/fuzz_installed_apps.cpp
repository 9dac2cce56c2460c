// Any answer of the core to the installed-apps request must read into a list, or fail with an
// error, never crash: the reader takes the text straight into records, icons included.
#include "halvix/installed_apps.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        for (const AppData& app : InstalledApps::parse(text, {}))
            (void)app.iconBytes.value_or(QByteArray()).size();
    } catch (const std::exception&) {
    }
    return 0;
}
