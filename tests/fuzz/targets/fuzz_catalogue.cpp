// Any catalogue or automatic-location answer must read, or fail with an error, never crash.
#include "core/models/available_servers.h"
#include "core/models/json_read.h"
#include "core/models/server.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        AvailableServers servers = AvailableServers::fromJson(JsonRead::parse(text));
        fillProtocols(servers);
        (void)servers.toJson().dump();
    } catch (const std::exception&) {
    }
    try {
        (void)Server::fromJson(JsonRead::parse(text)).toJson();
    } catch (const std::exception&) {
    }
    return 0;
}
