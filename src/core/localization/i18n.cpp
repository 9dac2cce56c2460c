#include "core/localization/i18n.h"

QString i18n(const QString& key)
{
    return key;
}
