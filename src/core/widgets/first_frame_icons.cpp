#include "core/widgets/first_frame_icons.h"

#include "core/widgets/kept_records.h"
#include "core/widgets/tinted_image_provider.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent>
#include <algorithm>

namespace FirstFrameIcons {

namespace {
struct Request {
    QString id;
    QSize size;
    bool operator==(const Request&) const = default;
};

QString keyOf(const Request& r)
{
    return QStringLiteral("%1x%2/%3").arg(r.size.width()).arg(r.size.height()).arg(r.id);
}

struct State {
    QMutex mutex;
    bool noting = false;
    QString listFile;
    QList<Request> kept;
    QList<Request> asked;
    QHash<QString, QImage> ready;
    QFuture<void> drawing;
};

State& state()
{
    static State s;
    return s;
}

// A side is a size the image element asks for: -1 (none) up to the limit.
bool sensibleSide(int side) { return side >= -1 && side <= kMaxSide; }

const QString kArray = QStringLiteral("icons");
const QStringList kKeys{QStringLiteral("id"), QStringLiteral("width"), QStringLiteral("height")};

QList<Request> readList(const QString& file)
{
    QList<Request> list;
    for (const QVariantList& record : KeptRecords::read(file, kArray, kKeys, kMaxIcons)) {
        const QString id = record[0].toString();
        bool wOk = false;
        bool hOk = false;
        const int w = record[1].toInt(&wOk);
        const int h = record[2].toInt(&hOk);
        if (!id.isEmpty() && wOk && hOk && sensibleSide(w) && sensibleSide(h))
            list.append(Request{id, QSize(w, h)});
    }
    return list;
}

void writeList(const QString& file, const QList<Request>& list)
{
    QList<QVariantList> records;
    for (const Request& r : list)
        records.append({r.id, r.size.width(), r.size.height()});
    KeptRecords::write(file, kArray, kKeys, records);
}
} // namespace

void start(const QString& listFile)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.noting)
        return;
    s.noting = true;
    s.listFile = listFile;
    s.asked.clear();
    s.ready.clear();
    // A start that ends before its first frame does not leave the worker drawing under the
    // application as it goes.
    static const bool waitsAtExit = [] {
        qAddPostRoutine([] {
            {
                QMutexLocker lock(&state().mutex);
                state().noting = false;
            }
            state().drawing.waitForFinished();
        });
        return true;
    }();
    Q_UNUSED(waitsAtExit);
    s.drawing = QtConcurrent::run([listFile] {
        const QList<Request> list = readList(listFile);
        {
            QMutexLocker lock(&state().mutex);
            state().kept = list;
        }
        for (const Request& r : list) {
            QImage image = TintedImageProvider::forRequest(r.id, r.size);
            QMutexLocker lock(&state().mutex);
            // Past the first frame nothing more is handed over.
            if (!state().noting)
                return;
            if (!image.isNull())
                state().ready.insert(keyOf(r), std::move(image));
        }
    });
}

std::optional<QImage> take(const QString& id, const QSize& requestedSize)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.noting)
        return std::nullopt;
    // A request while the worker still draws waits for it: drawing the icon here would take as
    // long. (It has long finished by the time the first page is built.)
    if (QFuture<void> drawing = s.drawing; drawing.isRunning()) {
        lock.unlock();
        drawing.waitForFinished();
        lock.relock();
        if (!s.noting)
            return std::nullopt;
    }
    const Request r{id, requestedSize};
    if (!s.asked.contains(r) && s.asked.size() < kMaxIcons)
        s.asked.append(r);
    const auto it = s.ready.find(keyOf(r));
    if (it == s.ready.end())
        return std::nullopt;
    QImage image = std::move(it.value());
    s.ready.erase(it);
    return image;
}

void finish()
{
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (!s.noting)
            return;
        s.noting = false;
        s.ready.clear();
    }
    // Not noting any more, the worker ends at once: the list it read is the one to compare with.
    s.drawing.waitForFinished();
    QMutexLocker lock(&s.mutex);
    if (!s.asked.isEmpty() && s.asked != s.kept && !s.listFile.isEmpty())
        writeList(s.listFile, s.asked);
}

} // namespace FirstFrameIcons
