#pragma once

#include "core/common/state_container.h"

#include <QObject>
#include <memory>

class LocalStorageService;

// The registered storage service, for views that need the store; none when start-up could
// not register it.
class LocalStorageNotifier : public QObject {
    Q_OBJECT
public:
    LocalStorageNotifier();
    const std::shared_ptr<LocalStorageService>& storage() const { return m_storage; }

private:
    std::shared_ptr<LocalStorageService> m_storage;
};
