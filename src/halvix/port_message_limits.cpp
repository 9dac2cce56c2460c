#include "halvix/port_message_limits.h"

namespace PortMessageLimits {

int nestingDepth(const char* data, std::size_t size, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character never ends the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

std::optional<QString> rejection(const char* data, std::size_t size)
{
    if (size > kMaxBytes)
        return QStringLiteral("a port message must not be longer than %1 bytes").arg(kMaxBytes);
    if (nestingDepth(data, size) > kMaxDepth)
        return QStringLiteral("a port message must not be nested deeper than %1 levels").arg(kMaxDepth);
    return std::nullopt;
}

} // namespace PortMessageLimits
