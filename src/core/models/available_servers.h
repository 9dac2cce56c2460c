#pragma once

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// Readers and writers of the core's server catalogue. Reading throws TypeError for a value
// of the wrong kind; missing location texts and coordinates read as "" and 0.

// An endpoint or an outbound of the catalogue.
struct Endpoint {
    QString type;
    QString tag;

    static Endpoint fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const Endpoint&) const = default;
};

// One catalogue location, or the one the automatic choice picked.
struct Location_ {
    QString country;
    QString countryCode;
    QString city;
    double latitude = 0.0;
    double longitude = 0.0;
    // Not part of the JSON: the catalogue key, and the protocol derived after reading.
    QString tag;
    QString protocol;

    static Location_ fromJson(const nlohmann::ordered_json& json);
    // Keys in this order: country, city, latitude, longitude, country_code.
    nlohmann::ordered_json toJson() const;
    bool operator==(const Location_&) const = default;
};

// The catalogue body.
struct Halvix {
    std::vector<Endpoint> endpoints;
    std::vector<Endpoint> outbounds;
    // In the order of the core's JSON object; each location's tag is its key.
    std::vector<Location_> locations;

    static Halvix fromJson(const nlohmann::ordered_json& json);
    // "endpoints" and "locations"; the outbounds are not written.
    nlohmann::ordered_json toJson() const;
    // The location with that tag, or nullptr.
    const Location_* location(const QString& tag) const;
};

class CatalogueArranging;

// The server catalogue.
struct AvailableServers {
    Halvix halvix;
    // The locations arranged for display (location_grouping.h), made once for this catalogue
    // whoever asks first: the catalogue's reader sets it up, and a worker makes it after the
    // catalogue has been handed on. Not part of the JSON.
    std::shared_ptr<const CatalogueArranging> arrangement;

    static AvailableServers fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

// Sets each location's protocol: the type of the outbound whose tag is the location's tag
// (a later outbound with the same tag wins), else the tag up to its first "-".
void fillProtocols(AvailableServers& servers);

// The core's answer to the catalogue call, read once, on the worker that made the call, so
// that the UI thread receives the typed catalogue, its arrangement set up, and never parses
// the text itself.
struct CatalogueAnswer {
    // The catalogue with its protocols filled, when the answer is one.
    std::optional<AvailableServers> servers;
    // The text form of the "error" value (as the result check gives it) when the answer is a
    // JSON object with an "error" key.
    std::optional<QString> apiError;
    // Why the answer could not be read (not JSON, or a value of the wrong kind).
    std::exception_ptr failure;
};

// Reads the answer (UTF-8, as the core gives it) in one pass, straight into the typed record,
// without logging or touching program state; safe on any thread. Reads what
// AvailableServers::fromJson reads from the decoded text, and fails where it fails.
CatalogueAnswer readCatalogueAnswer(QByteArrayView utf8);

Q_DECLARE_METATYPE(AvailableServers)
