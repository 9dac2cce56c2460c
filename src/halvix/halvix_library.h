#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <unordered_map>

// Finding and opening libhalvix, and binding its functions by exact name.
namespace HalvixLibrary {
// The running executable's path, links resolved.
QString executablePath();
// Makes the library search start from another executable path; empty restores the real one.
// For tests, whose executables do not lie beside the library.
void setExecutablePathForTesting(const QString& path);
// In order: $HALVIX_LIB_PATH when set and not empty, "libhalvix.so" in the executable's
// directory, in its "lib" sub-directory, and "/usr/lib/halvix/libhalvix.so".
QStringList candidates(const QString& executableDir);
} // namespace HalvixLibrary

// The opened library plus the functions bound so far. One per execution context: the UI
// thread keeps one, each background worker opens its own (the loader hands back the same
// library). Not thread-safe; never shared between threads.
class HalvixBindings {
public:
    // Finds and opens the library. With `log` (UI thread only) it logs the executable, a
    // warning when no candidate exists, and the chosen path. Throws HalvixException when the
    // library cannot be opened, or when a candidate cannot be checked.
    static HalvixBindings open(bool log);

    // The function `name`, looked up at its first use; throws HalvixException when missing.
    template <class Fn>
    Fn bind(const char* name)
    {
        return reinterpret_cast<Fn>(symbol(name));
    }

    const QString& path() const { return m_path; }

private:
    HalvixBindings(void* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}
    void* symbol(const char* name);

    void* m_handle = nullptr;
    QString m_path;
    std::unordered_map<std::string, void*> m_symbols;
};
