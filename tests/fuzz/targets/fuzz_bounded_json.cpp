// Any outside JSON text, however deep, must read as a bounded document or as an error; a
// document that is accepted can be walked recursively (dumped, copied) without harm.
// The first two bytes wrap the rest in that many levels of arrays and objects, so that deep
// texts come up far more often than mutation alone would make them.
#include "core/common/bounded_json.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int levels = data[0] | (data[1] << 8);
    const char* rest = reinterpret_cast<const char*>(data + 2);
    std::string text;
    text.reserve(size_t(levels) * 6 + size);
    for (int i = 0; i < levels; ++i)
        text += (i % 2) ? "{\"k\":" : "[";
    text.append(rest, size - 2);
    for (int i = levels - 1; i >= 0; --i)
        text += (i % 2) ? "}" : "]";
    for (const auto limits : {BoundedJson::kMessage, BoundedJson::kDocument}) {
        const auto read = BoundedJson::read(QByteArrayView(text.data(), qsizetype(text.size())), limits);
        if (!read)
            continue;
        const BoundedJson::Json copy = *read;
        (void)copy.dump();
    }
    return 0;
}
