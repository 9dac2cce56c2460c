#pragma once

#include "halvix/halvix_core_api.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The five ports the core posts events to.
enum class PortKind { logging, apps, status, privateServer, appEvent };

// Receives the core's posts from any thread and hands them to the thread this object lives
// on (the UI thread), one `message` signal per post, in the order of posting. Each hub owns
// five fresh port ids; posts to ids of no living hub are dropped.
class NativePorts : public QObject {
    Q_OBJECT
public:
    explicit NativePorts(QObject* parent = nullptr);
    ~NativePorts() override;

    int64_t portId(PortKind kind) const;

    // The interface handed to the core at set-up; valid for the life of the process.
    static HalvixPostingInterface* postingInterface();

    // A message that was refused before reading, carried in its place as the reason only, so
    // that it still reaches its stream as an error event.
    static QByteArray rejectedMessage(const QString& reason);
    // The reason a stand-in carries, or nothing for a message from the core.
    static std::optional<QString> rejectionOf(const QByteArray& message);

signals:
    void message(PortKind kind, const QByteArray& json);

private:
    static void post(void* context, int64_t port, const char* json);
    void enqueue(PortKind kind, const QByteArray& json);

    void drain();

    int64_t m_firstId = 0;
    std::mutex m_mutex;
    std::vector<std::pair<PortKind, QByteArray>> m_queue;
    bool m_drainScheduled = false;
};
