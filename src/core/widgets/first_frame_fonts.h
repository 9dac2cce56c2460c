#pragma once

#include <QString>

class QQuickItem;

// The first page's texts use a handful of font faces, each loaded (matched against the
// desktop's font configuration) the first time a text lays out in it. The faces the last
// start's first frame drew with are kept in a small settings file; the next start loads them
// while it waits for the core's first answer, before the root view is built, so that building
// it finds them ready. A face the list misses is loaded as usual.
namespace FirstFrameFonts {

// Loads the faces kept in `listFile`. The kit's fonts must be in (awaitKitFonts).
void warm(const QString& listFile);

// Keeps the faces of the visible texts under `root` in `listFile`, when they changed.
void record(QQuickItem* root, const QString& listFile);

// The most faces kept: a damaged list costs little.
inline constexpr int kMaxFonts = 16;

} // namespace FirstFrameFonts
