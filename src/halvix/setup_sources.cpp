#include "core/common/service_locator.h"
#include "halvix/halvix_ffi_service.h"

bool storedTelemetryConsent()
{
    // The storage service is not part of the program yet: set-up goes on without consent.
    throw ServiceNotRegistered("LocalStorageService");
}

QString setupLocaleCode()
{
    // The root view sets the current locale only after the core's set-up, so set-up always
    // sees the initial code.
    return QStringLiteral("en_US");
}
