// Any account answer (base64 text of a record, or anything else) must decode or fail cleanly.
#include "halvix/api_check.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const UserResponse r = decodeUserResponse(QString::fromUtf8(bytes));
        (void)r.legacyuserdata().email();
    } catch (const std::exception&) {
    }
    // The same bytes as an encoded record, without the base64 step.
    try {
        (void)decodeUserResponse(QString::fromLatin1(bytes.toBase64()));
    } catch (const std::exception&) {
    }
    return 0;
}
