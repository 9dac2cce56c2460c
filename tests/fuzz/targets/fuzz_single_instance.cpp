// What a later start (any process of the same user) writes to the running instance's socket.
#include "core/deeplink/single_instance.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    const SingleInstance::Message m = SingleInstance::readMessage(received);
    if (m.kind == SingleInstance::Message::Kind::link)
        (void)m.link.size();
    return 0;
}
