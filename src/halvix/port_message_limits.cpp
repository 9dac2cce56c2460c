/*
 * Decides from length and bracket depth alone, without parsing, whether a posted JSON text may be
 * read.
 */
#include "halvix/port_message_limits.h"

#include "core/common/bounded_json.h"

namespace PortMessageLimits {

int nestingDepth(const char* data, std::size_t size, int limit)
{
    return BoundedJson::nestingDepth(data, size, limit);
}

std::optional<QString> rejection(const char* data, std::size_t size)
{
    // Checked first, so an oversized text is never scanned for brackets; exactly kMaxBytes still
    // passes.
    if (size > kMaxBytes)
        return QStringLiteral("a port message must not be longer than %1 bytes").arg(kMaxBytes);
    if (nestingDepth(data, size) > kMaxDepth)
        return QStringLiteral("a port message must not be nested deeper than %1 levels").arg(kMaxDepth);
    return std::nullopt;
}

} // namespace PortMessageLimits
