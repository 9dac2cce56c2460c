/*
 * Passes the storage service's open problem to an error dialog, either at once or after a window's
 * first frame. The delayed path ends in showFromRegistry(), which looks up both objects and hands
 * them to show().
 */
#include "core/services/local_storage/store_problem_notice.h"

#include "core/common/service_locator.h"
#include "core/localization/i18n.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"

#include <QQuickWindow>
#include <QTimer>

namespace StoreProblemNotice {

bool show(AppRouter& router, LocalStorageService& storage)
{
    const QString problem = storage.takeOpenProblem();
    if (problem.isEmpty())
        return false;
    AppDialog::errorDialog(router, i18n(QStringLiteral("storage_problem_title")), problem);
    return true;
}

bool showFromRegistry()
{
    if (!sl().isRegistered<LocalStorageService>() || !sl().isRegistered<AppRouter>())
        return false;
    return show(*sl().get<AppRouter>(), *sl().get<LocalStorageService>());
}

void showAfterFirstFrame(QQuickWindow* window)
{
    if (!window) {
        showFromRegistry();
        return;
    }
    // The single-shot connection limits this to the first frame; the zero timer, bound to the
    // window, opens the dialog from a later turn of the event loop.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window] { QTimer::singleShot(0, window, [] { showFromRegistry(); }); }, Qt::SingleShotConnection);
}

} // namespace StoreProblemNotice
