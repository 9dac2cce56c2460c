// For the start-up benchmark: stores that the introduction was completed, in the program's
// store under the HOME it runs in, so that later starts stay on home.
#include "core/models/entity/app_setting.h"
#include "core/services/local_storage/local_storage_service.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LocalStorageService store;
    store.init().waitForFinished();
    if (!store.isOpen())
        return 1;
    AppSetting setting = store.getAppSetting().value_or(AppSetting{});
    setting.onboardingCompleted = true;
    store.updateAppSetting(setting);
    store.close();
    return 0;
}
