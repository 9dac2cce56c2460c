/*
 * Holds the one service through which web-view windows are opened, creating the default on first
 * use and again after it was set to null.
 */
#include "core/utils/web_view_window_service.h"

#include "core/utils/web_view_host_service.h"

namespace {
std::shared_ptr<WebViewWindowService>& current()
{
    static std::shared_ptr<WebViewWindowService> service;
    return service;
}
} // namespace

WebViewWindowService& webViewWindows()
{
    if (!current())
        current() = std::make_shared<HostWebViewWindowService>();
    return *current();
}

void setWebViewWindowService(std::shared_ptr<WebViewWindowService> service) { current() = std::move(service); }
