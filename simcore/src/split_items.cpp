// Split-tunnelling items: the applications and websites kept out of the tunnel, remembered
// per filter type as a sorted list without duplicates.
#include "halvix/halvix_core_api.h"

#include "core.h"
#include "scenario.h"

#include <algorithm>

using sim::answer;
using sim::Json;

namespace {
// The type becomes a key in the stored setting, so change lets only these two through.
bool knownFilter(const std::string& type) { return type == "packageName" || type == "domain"; }

// Does the work of all four exported functions; the single-item ones pass a list of one. A null
// filter type counts as empty and is refused. Adding an item already there or removing an absent
// one still answers "ok".
const char* change(const char* filterType, const std::vector<std::string>& values, bool add)
{
    const std::string type = filterType ? filterType : "";
    if (!knownFilter(type))
        return answer(sim::errorAnswer("unknown_filter_type"));
    // The callback edits the setting through the reference and replaces only the list of this
    // type, leaving the other type's list as it is.
    sim::Core::instance().updateSetting("splitTunnelItems", [&](Json& items) {
        if (!items.is_object())
            items = Json::object();
        // Starts from the stored texts; entries of another kind are left out and so vanish when
        // the list is written back.
        std::vector<std::string> list;
        if (items.contains(type) && items[type].is_array())
            for (const Json& v : items[type])
                if (v.is_string())
                    list.push_back(v.get<std::string>());
        for (const std::string& v : values) {
            const auto at = std::find(list.begin(), list.end(), v);
            if (add && at == list.end())
                list.push_back(v);
            else if (!add && at != list.end())
                list.erase(at);
        }
        // Sorting makes the result independent of the order of adding: ["b","c"] plus ["c","a"] is
        // stored as ["a","b","c"].
        std::sort(list.begin(), list.end());
        items[type] = list;
    });
    return answer("ok");
}

// A JSON list of texts, or nothing when it is not one.
std::optional<std::vector<std::string>> textList(const char* json)
{
    // Null is parsed as empty text, which is not valid JSON and so gives nothing. An empty array
    // is a valid list and leads to "ok".
    const Json parsed = Json::parse(json ? json : "", nullptr, false);
    if (!parsed.is_array())
        return std::nullopt;
    std::vector<std::string> out;
    for (const Json& v : parsed) {
        // One element that is not a text refuses the whole list, so a bad request is never half
        // applied.
        if (!v.is_string())
            return std::nullopt;
        out.push_back(v.get<std::string>());
    }
    return out;
}
} // namespace

// Returns from the function that uses it, so it has to stand before any other work: a scripted
// answer then leaves the settings untouched.
#define SIM_SCENARIO(name)                                                                                             \
    if (auto scripted = sim::scenario::apply(name))                                                                    \
        return answer(*scripted);

extern "C" {

const char* addSplitTunnelItem(const char* filterType, const char* value)
{
    SIM_SCENARIO("addSplitTunnelItem")
    return change(filterType, {value ? value : ""}, true);
}

const char* removeSplitTunnelItem(const char* filterType, const char* value)
{
    SIM_SCENARIO("removeSplitTunnelItem")
    return change(filterType, {value ? value : ""}, false);
}

const char* addSplitTunnelItems(const char* filterType, const char* valuesJson)
{
    SIM_SCENARIO("addSplitTunnelItems")
    const auto values = textList(valuesJson);
    // The list is checked before the filter type, so when both are wrong the answer is
    // "invalid_item_list".
    return values ? change(filterType, *values, true) : answer(sim::errorAnswer("invalid_item_list"));
}

const char* removeSplitTunnelItems(const char* filterType, const char* valuesJson)
{
    SIM_SCENARIO("removeSplitTunnelItems")
    const auto values = textList(valuesJson);
    return values ? change(filterType, *values, false) : answer(sim::errorAnswer("invalid_item_list"));
}

} // extern "C"
