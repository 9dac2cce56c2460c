#include "core/deeplink/deep_link_callback_manager.h"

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
    if (callback)
        callback(parameters);
}
