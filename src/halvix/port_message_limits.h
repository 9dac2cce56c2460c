#pragma once

#include "core/common/bounded_json.h"

#include <QString>
#include <cstddef>
#include <optional>

// Bounds on what the core may post to a port. A message past them is never parsed or
// written out: a huge text would stall the UI thread, deep nesting would exhaust the stack
// of anything that walks it recursively (the log's dump among them).
namespace PortMessageLimits {

inline constexpr std::size_t kMaxBytes = BoundedJson::kMessage.maxBytes;
inline constexpr int kMaxDepth = BoundedJson::kMessage.maxDepth;

// The deepest nesting of arrays and objects in JSON text, counting brackets outside strings;
// stops early and gives a value above `limit` as soon as the text goes deeper than `limit`.
int nestingDepth(const char* data, std::size_t size, int limit = kMaxDepth);

// Why a message must be rejected, or nothing when it may be parsed.
std::optional<QString> rejection(const char* data, std::size_t size);

} // namespace PortMessageLimits
