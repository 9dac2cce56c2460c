#pragma once

#include <QString>

// The program's asset directory (app.env, locales/, images/, fonts/): beside the executable,
// then in the installed share directory, then in the source tree of a developer build.
namespace AppAssets {
QString directory();
// The absolute path of an asset given relative to the asset directory ("images/x.svg").
QString path(const QString& relative);
// Points the program at another asset directory; for tests.
void setDirectoryForTesting(const QString& dir);
} // namespace AppAssets
