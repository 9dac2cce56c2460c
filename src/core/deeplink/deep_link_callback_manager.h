#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

// Holds at most one callback waiting for an "/auth" link. A delivered link empties the slot,
// so no callback ever hears of two links.
class DeepLinkCallbackManager {
public:
    using Parameters = QMap<QString, QString>;
    using Callback = std::function<void(const Parameters&)>;

    // The one instance of the process.
    static std::shared_ptr<DeepLinkCallbackManager> shared();

    // Puts `callback` in the slot, replacing any waiting one.
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    bool hasCallback() const { return bool(m_callback); }
    // Hands the parameters to the waiting callback, if any, and empties the slot.
    void handleDeepLink(const Parameters& parameters);

private:
    Callback m_callback;
};
