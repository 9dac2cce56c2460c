/*
 * Backs a page that can switch the environment or reset the program, each behind a confirmation. A
 * request goes through askFirst, whose confirm button runs the action passed in; the action ends
 * with a second dialog whose button exits the program. Dialog callbacks may outlive the model, so
 * they share ownership of the router or services and hold the model only through a QPointer.
 */
#include "features/developer/developer_model.h"

#include "core/common/service_locator.h"
#include "core/common/stack_trace.h"
#include "core/localization/i18n.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"
#include "features/setting/app_directory_wipe.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"

#include <QPointer>

namespace {
// What both wipes take with them, said before the user agrees.
const QString kWhatIsLost = QStringLiteral(
    "This deletes every account, private server and setting stored on this computer, and the logs. "
    "The app has to restart afterwards.");
} // namespace

DeveloperModel::DeveloperModel(QObject* parent)
    : DeveloperModel(SettingServices::fromRegistry(), sl().isRegistered<AppRouter>() ? sl().get<AppRouter>() : nullptr,
                     parent)
{
}

DeveloperModel::DeveloperModel(std::shared_ptr<SettingServices> services, std::shared_ptr<AppRouter> router,
                               QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_router(std::move(router))
{
    // Forwarding the settings signal makes QML read stage again, which is computed from the
    // settings on each call.
    connect(m_services->settings(), &AppSettingNotifier::settingChanged, this, &DeveloperModel::changed);
    m_userIdText = QStringLiteral("N/A");
    // The id is read once, here, and later setting changes do not refresh it. An exception is
    // logged and goes no further, so the page still opens with the N/A set above.
    try {
        if (const auto user = m_services->storedUser())
            m_userIdText = QString::number(user->legacyuserdata().userid());
    } catch (...) {
        appLogger().error(QStringLiteral("Could not read the stored account"), describeException(std::current_exception()));
    }
}

DeveloperModel::~DeveloperModel() = default;

bool DeveloperModel::stage() const
{
    const QString env = m_services->settings()->environment();
    return env == QLatin1String("stage") || env == QLatin1String("staging");
}

// Dereferences m_router at once, so callers must check it for null first, as both requests do.
void DeveloperModel::askFirst(const QString& title, const QString& message, const QString& confirm,
                              std::function<void()> onConfirm)
{
    std::shared_ptr<AppRouter> router = m_router;
    QPointer<DeveloperModel> self(this);
    AppDialog::customDialog(
        *m_router,
        {QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/developer/ConfirmWipeContent.qml")),
         {{QStringLiteral("title"), title}, {QStringLiteral("message"), message}}},
        {{i18n(QStringLiteral("cancel")),
          [router, self](int id) {
              router->closeEntry(id);
              // The switch moved under the finger; it shows the stored value again.
              if (self)
                  emit self->changed();
          }},
         {confirm, [router, onConfirm = std::move(onConfirm)](int id) {
              // The question is closed before the action runs, because the action opens a dialog
              // of its own. The captured router keeps this working even when the model is gone.
              router->closeEntry(id);
              onConfirm();
          }}});
}

void DeveloperModel::requestStage(bool stage)
{
    if (!m_router)
        return;
    QPointer<DeveloperModel> self(this);
    askFirst(QStringLiteral("Switch environment?"), kWhatIsLost, QStringLiteral("Switch"), [self, stage] {
        // If the model was destroyed while the dialog was open, the pointer is null and confirming
        // changes nothing.
        if (self)
            self->switchEnvironment(stage);
    });
}

void DeveloperModel::requestReset()
{
    if (!m_router)
        return;
    QPointer<DeveloperModel> self(this);
    askFirst(QStringLiteral("Reset App?"), kWhatIsLost, QStringLiteral("Reset"), [self] {
        if (self)
            self->reset();
    });
}

void DeveloperModel::switchEnvironment(bool stage)
{
    // The log file lies in the directory about to go; nothing may hold it open.
    m_services->closeLogFile();
    m_services->settings()->setEnvironment(stage);
    // The button captures this copy instead of the model, so it can still end the program after
    // the page is gone.
    std::shared_ptr<SettingServices> services = m_services;
    AppDialog::dialog(*m_router, QStringLiteral("Restart Required"),
                      QStringLiteral("Please restart the app for the environment change to take effect."),
                      i18n(QStringLiteral("ok")), [services](int) { services->exitProgram(); });
}

// The order matters: the path is read while the services are still open, then the log file and the
// store are closed, and only then is the directory removed.
void DeveloperModel::reset()
{
    const QString dir = m_services->appDirectory();
    m_services->closeLogFile();
    m_services->closeStore();
    // An empty path skips the removal, but the restart dialog still follows because the store is
    // already closed.
    if (!dir.isEmpty())
        AppDirectoryWipe::removeAppDirectory(dir);
    // The store is closed for good: ending the program is the only way on.
    std::shared_ptr<SettingServices> services = m_services;
    AppDialog::dialog(*m_router, QStringLiteral("Reset"), QStringLiteral("Restart app to see changes."),
                      i18n(QStringLiteral("ok")), [services](int) { services->exitProgram(); });
}
