// Any text the core posts to a port must become a record or a reading error, never a crash.
#include "core/models/app_event.h"
#include "core/models/halvix_status.h"
#include "core/models/private_server_status.h"
#include "core/common/bounded_json.h"
#include "halvix/port_message_limits.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What the program does first with a port message: too long or too deep is rejected unread.
    if (PortMessageLimits::rejection(reinterpret_cast<const char*>(data), size))
        return 0;
    const auto read = BoundedJson::read(QByteArrayView(data, qsizetype(size)), BoundedJson::kMessage);
    if (!read)
        return 0;
    const auto& json = *read;
    try {
        (void)HalvixStatus::fromJson(json).toString();
    } catch (const std::exception&) {
    }
    try {
        (void)PrivateServerStatus::fromJson(json).toJson();
    } catch (const std::exception&) {
    }
    try {
        (void)AppEvent::fromJson(json);
    } catch (const std::exception&) {
    }
    return 0;
}
