/*
 * Drives the slides of the introduction and writes the user's choices to the settings holder. The
 * routing mode is not kept here: it is read from the settings each time, so their settingChanged
 * is passed on as routingModeChanged. The last slide's primary button and skip both end in
 * complete, which stores the flag and calls the close function given at construction.
 */
#include "features/onboarding/onboarding_model.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"
#include "features/setting/app_setting_notifier.h"

namespace {
void popRouter()
{
    // An exception from the lookup or the pop is logged here, so it does not travel up through
    // complete.
    try {
        sl().get<AppRouter>()->pop();
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Navigation error"), QString::fromUtf8(e.what()));
    }
}
} // namespace

OnboardingModel::OnboardingModel(QObject* parent)
    : OnboardingModel(StateContainer::instance().read<AppSettingNotifier>(), popRouter, parent)
{
}

OnboardingModel::OnboardingModel(AppSettingNotifier* settings, std::function<void()> close, QObject* parent)
    : QObject(parent), m_settings(settings), m_close(std::move(close))
{
    connect(m_settings, &AppSettingNotifier::settingChanged, this, &OnboardingModel::routingModeChanged);
}

void OnboardingModel::setCurrentIndex(int index)
{
    // Ignoring the current index stops a carousel that writes back the value it was just given
    // from causing another signal.
    if (index == m_index || index < 0 || index >= kSlideCount)
        return;
    m_index = index;
    emit currentIndexChanged();
}

QString OnboardingModel::primaryLabelKey() const
{
    return m_index == 0 ? QStringLiteral("get_started") : QStringLiteral("continue");
}

RoutingMode OnboardingModel::routingMode() const { return m_settings->state().routingMode(); }

void OnboardingModel::screenBuilt()
{
    if (m_preselectionDone)
        return;
    m_preselectionDone = true;
    if (routingMode() == RoutingMode::full)
        m_settings->setRoutingMode(RoutingMode::smart);
}

void OnboardingModel::primaryPressed()
{
    // With three slides, indexes 0 and 1 move on and index 2 completes.
    if (m_index == kSlideCount - 1)
        complete();
    else
        setCurrentIndex(m_index + 1);
}

void OnboardingModel::skip() { complete(); }

void OnboardingModel::chooseRoutingMode(bool smart)
{
    m_settings->setRoutingMode(smart ? RoutingMode::smart : RoutingMode::full)
        .then(this, [](const Result<void>& result) {
            if (!result)
                SnackBarExtensions::showSnackBar(i18n(QStringLiteral("failed_to_update_routing_mode")));
        });
}

void OnboardingModel::complete()
{
    // A second press while the page is leaving would close the page beneath it.
    if (m_completed)
        return;
    m_completed = true;
    m_settings->setOnboardingCompleted();
    m_close();
}
