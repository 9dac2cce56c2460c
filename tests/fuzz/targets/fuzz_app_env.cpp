// The deployment settings file: any text gives a table of settings.
#include "core/common/app_secrets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QHash<QString, QString> values = AppSecrets::parse(text);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        (void)(it.key().size() + it.value().size());
    return 0;
}
