/*
 * Holds the selected location together with the location that the automatic choice resolved to.
 * The latter is kept as JSON text, so autoLocation parses it on each call and setAutoLocation
 * writes it anew. Changes to a returned AutoLocationEntity therefore have no effect until it is
 * passed to setAutoLocation.
 */
#include "core/models/entity/server_location_entity.h"

#include "core/common/bounded_json.h"
#include "core/localization/i18n.h"
#include "core/models/entity/json_text.h"

nlohmann::ordered_json AutoLocationEntity::toJson() const
{
    nlohmann::ordered_json j;
    j["country"] = country.toStdString();
    j["countryCode"] = countryCode.toStdString();
    j["displayName"] = displayName.toStdString();
    j["tag"] = tag ? nlohmann::ordered_json(tag->toStdString()) : nlohmann::ordered_json(nullptr);
    return j;
}

AutoLocationEntity AutoLocationEntity::fromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object())
        throw std::runtime_error("an automatic location is not a JSON object");
    AutoLocationEntity a;
    a.country = jsonText(json, "country");
    a.countryCode = jsonText(json, "countryCode");
    a.displayName = jsonText(json, "displayName");
    // jsonText gives "" for null, so a location written without a tag comes back with an empty
    // one, and the two compare unequal.
    a.tag = jsonText(json, "tag");
    return a;
}

QString AutoLocationEntity::protocol() const
{
    // An absent tag and an empty one are treated alike, which covers locations that have been
    // through JSON.
    if (!tag || tag->isEmpty())
        return {};
    const qsizetype dash = tag->indexOf(QLatin1Char('-'));
    // For example, "abc-de-1" gives "abc", and a tag without a dash is returned whole.
    return dash < 0 ? *tag : tag->left(dash);
}

ServerLocationEntity::ServerLocationEntity(QString serverName, QString serverType, const Options& options)
    : serverName(std::move(serverName)), serverType(std::move(serverType)), countryCode(options.countryCode),
      country(options.country), city(options.city), displayName(options.displayName), protocol(options.protocol)
{
    setAutoLocation(options.autoLocationParam);
}

std::optional<AutoLocationEntity> ServerLocationEntity::autoLocation() const
{
    if (autoLocationJson.isEmpty())
        return std::nullopt;
    try {
        return AutoLocationEntity::fromJson(BoundedJson::parse(autoLocationJson));
    } catch (const std::exception&) {
        // Unreadable stored text counts as no automatic location, so callers need to handle only
        // one empty case.
        return std::nullopt;
    }
}

void ServerLocationEntity::setAutoLocation(const std::optional<AutoLocationEntity>& location)
{
    autoLocationJson = location ? QString::fromStdString(location->toJson().dump()) : QString();
}

ServerLocationEntity ServerLocationEntity::halvixLocationOf(const QString& tag, const QString& country,
                                                            const QString& city, const QString& countryCode,
                                                            const QString& protocol) const
{
    // The result is a new record with id 0. The automatic location is parsed and written again
    // here, so text that cannot be read is dropped instead of copied. Designated initializers must
    // follow the order of the fields in ServerLocationOptions.
    return ServerLocationEntity(tag, enumName(ServerLocationType::halvixLocation),
                                {.country = country,
                                 .city = city,
                                 .countryCode = countryCode,
                                 .displayName = country + QStringLiteral(" - ") + city,
                                 .protocol = protocol,
                                 .autoLocationParam = autoLocation()});
}

ServerLocationEntity initialServerLocation()
{
    return ServerLocationEntity(QString(), enumName(ServerLocationType::autoLocation),
                                {.displayName = QStringLiteral("Smart Location"),
                                 .autoLocationParam = AutoLocationEntity{.displayName = i18n(QStringLiteral("fastest_server"))}});
}
