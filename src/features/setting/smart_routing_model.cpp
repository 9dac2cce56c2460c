/*
 * Shows the settings holder's routing choice and passes a new one on, keeping no copy of its own.
 * The holder's settingChanged is relayed as changed(), so a choice it puts back after a refusal
 * reaches the page the same way as a new one.
 */
#include "features/setting/smart_routing_model.h"

#include "core/common/enums.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"

#include <QCoreApplication>
#include <QPointer>

SmartRoutingModel::SmartRoutingModel(QObject* parent) : SmartRoutingModel(SettingServices::fromRegistry(), parent) {}

SmartRoutingModel::SmartRoutingModel(std::shared_ptr<SettingServices> services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    connect(m_services->settings(), &AppSettingNotifier::settingChanged, this, &SmartRoutingModel::changed);
}

SmartRoutingModel::~SmartRoutingModel() = default;

bool SmartRoutingModel::smartRouting() const { return m_services->settings()->smartRouting(); }

// Dropping the returned future does not cancel the continuation, so the snack bar and the close
// request still follow.
void SmartRoutingModel::choose(bool smart) { chooseMode(smart); }

QFuture<Result<void>> SmartRoutingModel::chooseMode(bool smart)
{
    return m_services->settings()
        ->setRoutingMode(smart ? RoutingMode::smart : RoutingMode::full)
        .then(QCoreApplication::instance(), [self = QPointer<SmartRoutingModel>(this)](const Result<void>& result) {
            // The refusal is told even when the page has been left meanwhile.
            if (!result)
                SnackBarExtensions::showSnackBar(i18n(QStringLiteral("failed_to_update_routing_mode")));
            // The guarded pointer is null once the model is destroyed, and the signal is then
            // skipped. A refusal requests closing just as success does.
            if (self)
                emit self->closeRequested();
            // Hands the holder's result on unchanged, so callers of chooseMode() can still tell a
            // refusal.
            return result;
        });
}
