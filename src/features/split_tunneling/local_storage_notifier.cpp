/*
 * Fetches the storage service once, at construction, and leaves the pointer null when none is
 * registered.
 */
#include "features/split_tunneling/local_storage_notifier.h"

#include "core/common/service_locator.h"
#include "core/services/local_storage/local_storage_service.h"

LocalStorageNotifier::LocalStorageNotifier()
{
    if (sl().isRegistered<LocalStorageService>())
        m_storage = sl().get<LocalStorageService>();
}
