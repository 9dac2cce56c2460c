#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// The tinted icons of the first frame are the same from one start to the next. The ones the
// last start asked for before its first frame are drawn again on a worker while the program
// starts, and the image provider hands them over ready instead of drawing them on the UI
// thread. The list is kept in a small settings file; what it misses is drawn as usual.
namespace FirstFrameIcons {

// Reads the list kept in `listFile` and draws it on a worker. From then on, until finish(), the
// provider's requests are noted.
void start(const QString& listFile);

// Called by the image provider, from any thread: the image drawn ahead for this request, if any.
// The request is noted for the next start.
std::optional<QImage> take(const QString& id, const QSize& requestedSize);

// Keeps the requests noted since start() for the next start (when they changed), stops noting
// and drops the images no request took.
void finish();

// The most requests kept, and the largest side drawn ahead: a damaged list costs little.
inline constexpr int kMaxIcons = 64;
inline constexpr int kMaxSide = 1024;

} // namespace FirstFrameIcons
