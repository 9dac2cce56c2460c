/*
 * Treats a missing key as empty text but refuses a number or other kind rather than converting it.
 */
#include "core/models/entity/json_text.h"

#include <stdexcept>

QString jsonText(const nlohmann::ordered_json& json, const char* key)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not text");
    return QString::fromStdString(it->get<std::string>());
}
