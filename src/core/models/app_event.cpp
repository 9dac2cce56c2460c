/*
 * Turns an event's JSON into its two texts, checking the outer shape first.
 */
#include "core/models/app_event.h"

#include "core/models/json_read.h"

AppEvent AppEvent::fromJson(const nlohmann::ordered_json& json)
{
    JsonRead::object(json, "app event");
    return AppEvent{JsonRead::text(json, "type"), JsonRead::text(json, "message")};
}
