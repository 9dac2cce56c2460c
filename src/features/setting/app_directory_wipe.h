#pragma once

#include <QString>

// Deleting the application-support directory with everything in it (changing the
// environment, the developer reset).
namespace AppDirectoryWipe {

// The directory that may be wiped: the program's own directory under the user's data home.
QString expectedDirectory();

// Deletes `path` recursively, and only when it is exactly expectedDirectory() and a real
// directory (not a symbolic link). Links inside it are removed, never followed. Anything else
// is refused: logged, nothing deleted, false returned. Returns true when the directory is gone
// (a directory that does not exist counts as gone).
bool removeAppDirectory(const QString& path);

} // namespace AppDirectoryWipe
