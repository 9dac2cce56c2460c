#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

// The one way the program turns outside JSON text (the core's answers and port messages, the
// texts carried inside them, catalogues, stored records) into a document. Nesting and length
// are checked on the raw text before any document is built: the parser itself is iterative,
// but copying, dumping and destroying a document recurse once per level, so a text nested
// 100,000 deep would end the program long after it was "read".
namespace BoundedJson {
using Json = nlohmann::ordered_json;

struct Limits {
    std::size_t maxBytes;
    int maxDepth;
};

inline constexpr int kMaxDepth = 64;
// One message the core posts to a port.
inline constexpr Limits kMessage{1024 * 1024, kMaxDepth};
// Any other document: answers, catalogues, stored records.
inline constexpr Limits kDocument{64 * 1024 * 1024, kMaxDepth};
// Lists whose length grows with the machine (installed applications with their icons): only
// the nesting is bounded.
inline constexpr Limits kDepthOnly{static_cast<std::size_t>(-1), kMaxDepth};

// The deepest nesting of arrays and objects in the text, counting brackets outside strings;
// stops early and gives a value above `limit` as soon as the text goes deeper than `limit`.
int nestingDepth(const char* data, std::size_t size, int limit = kMaxDepth);

// Why a text must not be parsed under `limits`, or nothing when it may be.
std::optional<QString> rejection(QByteArrayView utf8, Limits limits = kDocument);

// The document, or why the text is over the limits or is not JSON.
std::expected<Json, QString> read(QByteArrayView utf8, Limits limits = kDocument);

// As read(), but throws HalvixException with the reason.
Json parse(QByteArrayView utf8, Limits limits = kDocument);
Json parse(const QString& text, Limits limits = kDocument);
} // namespace BoundedJson
