#pragma once

#include <optional>
#include <string>

namespace sim::scenario {

// A test's script for the simulated core, read from the JSON file named by
// HALVIX_SIM_SCENARIO (re-read when the variable or the file changes):
//
//   { "tunnelDelayMs": 50,
//     "functions": {
//       "<C function>": { "answer": "<text>",   // replaces the function's own answer
//                         "delayMs": 200,       // before answering
//                         "posts": [ { "port": "status" | "privateServer" | "appEvent" | "logging" | "apps",
//                                      "message": {...} or "<raw text, {n} = repeat index>",
//                                      "afterMs": 0, "repeat": 1, "lane": 0 } ] } } }
//
// For the function `name`: waits its delay, schedules its posts, and gives its answer when it
// has one (the function then answers only that). Without a scenario entry: nothing.
std::optional<std::string> apply(const char* name);

} // namespace sim::scenario
