#include "core/extensions/snack_bar_service.h"

SnackBarService& SnackBarService::instance()
{
    static SnackBarService service;
    return service;
}

SnackBarService* SnackBarService::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

BusyOverlayService& BusyOverlayService::instance()
{
    static BusyOverlayService service;
    return service;
}

BusyOverlayService* BusyOverlayService::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void BusyOverlayService::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible);
}

namespace SnackBarExtensions {
void showSnackBar(const QString& text) { emit SnackBarService::instance().showSnackBar(text); }
void showSnackBarError(const QString& text) { emit SnackBarService::instance().showSnackBarError(text); }
} // namespace SnackBarExtensions

namespace DialogExtensions {
void showLoadingDialog() { BusyOverlayService::instance().show(); }
void hideLoadingDialog() { BusyOverlayService::instance().hide(); }
} // namespace DialogExtensions
