#include "core/deeplink/deep_link_callback_manager.h"

#include "core/services/logging/logger.h"

std::shared_ptr<DeepLinkCallbackManager> DeepLinkCallbackManager::shared()
{
    static const auto instance = std::make_shared<DeepLinkCallbackManager>();
    return instance;
}

void DeepLinkCallbackManager::handleDeepLink(const Parameters& parameters)
{
    // Emptied before the call, so a callback may wait again for the next link.
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    if (!callback) {
        // Nobody asked for a sign-in result: a link from outside must not sign anyone in.
        appLogger().info(QStringLiteral("Ignoring an /auth link that no sign-in is waiting for"));
        return;
    }
    callback(parameters);
}
