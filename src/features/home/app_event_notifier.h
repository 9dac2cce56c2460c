#pragma once

#include "core/common/state_container.h"
#include "core/models/app_event.h"
#include "features/home/home_services.h"

#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <memory>

// Listens to the core's app events for the rest of the run: "config" reloads the catalogue
// and, without a stored account record, fetches one; "server-location" makes the automatic
// location it carries the selection.
class AppEventNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(AppEventNotifier)

public:
    explicit AppEventNotifier(std::shared_ptr<HomeServices> services);
    ~AppEventNotifier() override;

    void onAppEvent(const AppEvent& event);

private:
    // Made by the state container on first use.
    AppEventNotifier();

    void applyServerLocation(const QString& message);

    std::shared_ptr<HomeServices> m_services;
    QMetaObject::Connection m_subscription;
};
