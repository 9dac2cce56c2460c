#pragma once

#include <QLocale>

// Qt's own texts (standard dialog buttons, text-field menus) come from the translations that
// ship with Qt. Installs the catalogue for `locale` next to the program's own and drops the
// previous one; a language Qt has no catalogue for leaves Qt's texts in English.
namespace QtTranslations {

void apply(const QLocale& locale);

} // namespace QtTranslations
