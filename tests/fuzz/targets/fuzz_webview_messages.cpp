// What the web-view process writes to the program: a byte stream split into bounded lines,
// each read as one message. The first byte picks where the stream is cut into reads.
#include "core/utils/web_view_protocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t step = size_t(data[0]) + 1;
    WebViewProtocol::LineReader reader;
    for (size_t at = 1; at < size; at += step) {
        const size_t n = std::min(step, size - at);
        for (const QByteArray& line : reader.feed(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(n)))) {
            if (line.size() > WebViewProtocol::kMaxLine)
                __builtin_trap();
            if (const auto message = WebViewProtocol::decode(line)) {
                // What was read is written back as a line that reads back to the same line.
                const QByteArray written = WebViewProtocol::encode(*message);
                const auto again = WebViewProtocol::decode(written.chopped(1));
                if (!again || WebViewProtocol::encode(*again) != written)
                    __builtin_trap();
            }
        }
    }
    return 0;
}
