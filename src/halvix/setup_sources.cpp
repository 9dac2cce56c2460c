#include "halvix/halvix_ffi_service.h"

#include "core/common/service_locator.h"
#include "core/localization/localization.h"
#include "core/services/local_storage/local_storage_service.h"

bool storedTelemetryConsent()
{
    // Throws ServiceNotRegistered while the storage service is missing; set-up then goes on
    // without consent.
    const auto setting = sl().get<LocalStorageService>()->getAppSetting();
    return setting && setting->telemetryConsent;
}

QString setupLocaleCode()
{
    // The root view sets the current locale only after the core's set-up, so set-up sees
    // the initial code.
    return Localization::currentLocaleCode();
}
