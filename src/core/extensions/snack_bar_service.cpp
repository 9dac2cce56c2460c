/*
 * Carries requests for messages and for the busy overlay from C++ to QML through two process-wide
 * objects. The free functions drop blank messages, shorten long ones and emit a signal; the
 * overlay keeps a single flag.
 */
#include "core/extensions/snack_bar_service.h"

SnackBarService& SnackBarService::instance()
{
    static SnackBarService service;
    return service;
}

SnackBarService* SnackBarService::create(QQmlEngine*, QJSEngine*)
{
    // The engine would otherwise take ownership of the object and could delete a static.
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
    // Shows are not counted: one hide() ends any number of show() calls.
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible);
}

namespace DisplayText {
QString bounded(const QString& text)
{
    if (text.size() <= kMaxChars)
        return text;
    // One place is kept for the ellipsis: 301 characters are cut to 299, or to 298 if the 299th is
    // a high surrogate.
    qsizetype cut = kMaxChars - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}
} // namespace DisplayText

namespace SnackBarExtensions {
void showSnackBar(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    emit SnackBarService::instance().showSnackBar(DisplayText::bounded(text));
}

void showSnackBarError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    emit SnackBarService::instance().showSnackBarError(DisplayText::bounded(text));
}
} // namespace SnackBarExtensions

namespace DialogExtensions {
void showLoadingDialog() { BusyOverlayService::instance().show(); }
void hideLoadingDialog() { BusyOverlayService::instance().hide(); }
} // namespace DialogExtensions
