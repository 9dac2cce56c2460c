// A translation catalogue read from disk must give entries or an error naming a line.
#include "core/localization/po_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto entries = PoReader::parse(text);
    if (entries)
        for (const PoReader::Entry& e : *entries)
            (void)(e.key.size() + e.text.size());
    return 0;
}
