#include "halvix/native_ports.h"

#include "core/services/logging/logger.h"
#include "halvix/port_message_limits.h"

#include <cstring>

#include <atomic>
#include <unordered_map>

namespace {
constexpr int kPortCount = 5;

// Which hub owns which port id; guarded so that a hub can go away while the core posts.
// Both are left alive at exit: the core's threads may still post while the process ends.
std::mutex& registryMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::unordered_map<int64_t, std::pair<NativePorts*, PortKind>>& registry()
{
    static auto* map = new std::unordered_map<int64_t, std::pair<NativePorts*, PortKind>>;
    return *map;
}
std::atomic<int64_t> g_nextId{0x4856'0000'0000'0001};
} // namespace

NativePorts::NativePorts(QObject* parent) : QObject(parent)
{
    m_firstId = g_nextId.fetch_add(kPortCount);
    std::lock_guard lock(registryMutex());
    for (int i = 0; i < kPortCount; ++i)
        registry()[m_firstId + i] = {this, PortKind(i)};
}

NativePorts::~NativePorts()
{
    std::lock_guard lock(registryMutex());
    for (int i = 0; i < kPortCount; ++i)
        registry().erase(m_firstId + i);
}

int64_t NativePorts::portId(PortKind kind) const { return m_firstId + int(kind); }

HalvixPostingInterface* NativePorts::postingInterface()
{
    static HalvixPostingInterface iface{nullptr, &NativePorts::post};
    return &iface;
}

void NativePorts::post(void*, int64_t port, const char* json)
{
    if (!json)
        return;
    // Only as much of the text is measured as decides: a 20 MB message is not walked.
    if (::strnlen(json, PortMessageLimits::kMaxBytes + 1) > PortMessageLimits::kMaxBytes) {
        const QString reason = QStringLiteral("a port message must not be longer than %1 bytes")
                                   .arg(PortMessageLimits::kMaxBytes);
        appLogger().warning(QStringLiteral("Refused a message of more than %1 bytes from the core")
                                .arg(PortMessageLimits::kMaxBytes));
        const QByteArray marker = rejectedMessage(reason);
        std::lock_guard lock(registryMutex());
        const auto it = registry().find(port);
        if (it != registry().end())
            it->second.first->enqueue(it->second.second, marker);
        return;
    }
    std::lock_guard lock(registryMutex());
    const auto it = registry().find(port);
    if (it == registry().end())
        return;
    it->second.first->enqueue(it->second.second, QByteArray(json));
}

// A C text from the core never holds a NUL byte, so one in front marks a stand-in.
QByteArray NativePorts::rejectedMessage(const QString& reason) { return '\0' + reason.toUtf8(); }

std::optional<QString> NativePorts::rejectionOf(const QByteArray& message)
{
    if (message.isEmpty() || message.front() != '\0')
        return std::nullopt;
    return QString::fromUtf8(message.mid(1));
}

void NativePorts::enqueue(PortKind kind, const QByteArray& json)
{
    std::lock_guard lock(m_mutex);
    m_queue.emplace_back(kind, json);
    if (!m_drainScheduled) {
        m_drainScheduled = true;
        QMetaObject::invokeMethod(this, &NativePorts::drain, Qt::QueuedConnection);
    }
}

void NativePorts::drain()
{
    std::vector<std::pair<PortKind, QByteArray>> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_queue);
        m_drainScheduled = false;
    }
    for (const auto& [kind, json] : batch)
        emit message(kind, json);
}
