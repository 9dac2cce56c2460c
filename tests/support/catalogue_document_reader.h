#pragma once

// The catalogue answer read the slow, plain way, through a whole JSON document: what the
// one-pass reader stands in for, kept to check that it gives the same record, "error" value
// and failure. Header-only, so the fuzz targets can use it without the test support library.
#include "core/models/available_servers.h"
#include "core/models/json_read.h"

#include <QString>
#include <exception>

inline CatalogueAnswer readThroughDocument(const QString& answer)
{
    using Json = nlohmann::ordered_json;
    CatalogueAnswer read;
    try {
        const Json json = JsonRead::parse(answer);
        if (json.is_object()) {
            if (const auto error = json.find("error"); error != json.end()) {
                read.apiError = error->is_string() ? QString::fromStdString(error->get<std::string>())
                                                   : QString::fromStdString(nlohmann::json::parse(error->dump()).dump());
                return read;
            }
        }
        AvailableServers servers = AvailableServers::fromJson(json);
        fillProtocols(servers);
        read.servers = std::move(servers);
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}
