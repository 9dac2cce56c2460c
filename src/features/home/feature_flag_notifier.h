#pragma once

#include "core/common/state_container.h"
#include "features/home/home_services.h"
#include "halvix/feature_flags.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <memory>

// The feature flags the core reports: empty until its answer arrives. Fetched once, when
// the holder is made.
class FeatureFlagNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(FeatureFlagNotifier)

public:
    explicit FeatureFlagNotifier(std::shared_ptr<HomeServices> services);

    const FeatureMap& flags() const { return m_flags; }
    bool flag(FeatureFlag flag) const { return FeatureMapX::getBool(m_flags, flag); }

    QFuture<void> fetchFeatureFlags();

signals:
    void flagsChanged();

private:
    // Made by the state container on first use.
    FeatureFlagNotifier();

    std::shared_ptr<HomeServices> m_services;
    FeatureMap m_flags = FeatureMap::object();
};
