#pragma once

#include "core/common/result.h"

#include <QFuture>
#include <QString>

// What every way of reaching the core offers to start-up.
class HalvixCoreService {
public:
    virtual ~HalvixCoreService() = default;
    // The core's feature flags as JSON text, or a Failure.
    virtual QFuture<Result<QString>> featureFlag() = 0;
};
