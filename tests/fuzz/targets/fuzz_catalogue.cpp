// Any catalogue or automatic-location answer must read, or fail with an error, never crash.
// The catalogue's one-pass reader must also agree with the document readers it stands in for:
// the same record, or the same error in the same words.
#include "core/models/available_servers.h"
#include "core/models/json_read.h"
#include "../../support/catalogue_document_reader.h"
#include "core/models/server.h"
#include "halvix/errors.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {
using Json = nlohmann::ordered_json;

// The failure's kind and words; "" when there is none.
std::string describe(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return std::string(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "unknown";
    }
}

bool sameServers(const AvailableServers& a, const AvailableServers& b)
{
    return a.halvix.endpoints == b.halvix.endpoints && a.halvix.outbounds == b.halvix.outbounds
        && a.halvix.locations == b.halvix.locations;
}

[[noreturn]] void disagree(const char* what, const std::string& oneByOne, const std::string& document)
{
    std::fprintf(stderr, "readers disagree on %s:\n  one pass: %s\n  document: %s\n", what, oneByOne.c_str(),
                 document.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const CatalogueAnswer onePass = readCatalogueAnswer(bytes);
    const CatalogueAnswer document = readThroughDocument(text);
    if (describe(onePass.failure) != describe(document.failure))
        disagree("the failure", describe(onePass.failure), describe(document.failure));
    if (onePass.apiError != document.apiError)
        disagree("the error value", onePass.apiError.value_or("-").toStdString(), document.apiError.value_or("-").toStdString());
    if (onePass.servers.has_value() != document.servers.has_value()
        || (onePass.servers && !sameServers(*onePass.servers, *document.servers)))
        disagree("the catalogue", onePass.servers ? onePass.servers->toJson().dump() : "-",
                 document.servers ? document.servers->toJson().dump() : "-");
    if (onePass.servers)
        (void)onePass.servers->toJson().dump();

    try {
        (void)Server::fromJson(JsonRead::parse(text)).toJson();
    } catch (const std::exception&) {
    }
    return 0;
}
