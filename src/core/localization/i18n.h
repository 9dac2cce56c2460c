#pragma once

#include <QString>

// The translation of `key` in the current language (the key itself when none is known).
QString i18n(const QString& key);
