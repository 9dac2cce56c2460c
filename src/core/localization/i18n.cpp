/*
 * Gives callers the lookup without including the larger localization header.
 */
#include "core/localization/i18n.h"

#include "core/localization/localization.h"

QString i18n(const QString& key)
{
    return Localization::i18n(key);
}
