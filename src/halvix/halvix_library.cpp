/*
 * Finds the libhalvix file, loads it and looks up its functions by name. HalvixBindings::open
 * starts from the executable's directory, takes the first candidate that is a regular file and
 * hands it to the loader; bind then goes through symbol, which remembers the addresses it finds.
 * The executable override is shared by the whole process and background workers open their own
 * bindings, so a mutex guards it.
 */
#include "halvix/halvix_library.h"

#include "core/services/logging/logger.h"
#include "halvix/errors.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {
std::mutex g_overrideMutex;
QString g_executableOverride;
} // namespace

namespace HalvixLibrary {

QString executablePath()
{
    {
        std::lock_guard lock(g_overrideMutex);
        if (!g_executableOverride.isEmpty())
            return g_executableOverride;
    }
    // The lock is already released here. A link that cannot be resolved gives an empty path, not
    // an exception.
    std::error_code ec;
    const auto path = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? QString() : QString::fromStdString(path.string());
}

void setExecutablePathForTesting(const QString& path)
{
    std::lock_guard lock(g_overrideMutex);
    g_executableOverride = path;
}

QStringList candidates(const QString& executableDir)
{
    QStringList list;
    const QString fromEnv = qEnvironmentVariable("HALVIX_LIB_PATH");
    // The variable goes in front of the usual places and does not replace them: if it names a
    // missing file, the search moves on to the next entry.
    if (!fromEnv.isEmpty())
        list << fromEnv;
    list << executableDir + QStringLiteral("/libhalvix.so") << executableDir + QStringLiteral("/lib/libhalvix.so")
         << QStringLiteral("/usr/lib/halvix/libhalvix.so");
    return list;
}

} // namespace HalvixLibrary

HalvixBindings HalvixBindings::open(bool log)
{
    const QString exe = HalvixLibrary::executablePath();
    if (log)
        appLogger().debug(QStringLiteral("resolved executable: \"%1\"").arg(exe));
    const QStringList candidates = HalvixLibrary::candidates(QFileInfo(exe).absolutePath());

    QString chosen;
    for (const QString& c : candidates) {
        std::error_code ec;
        const auto status = std::filesystem::status(c.toStdString(), ec);
        const bool exists = std::filesystem::exists(status);
        // A missing file can set ec as well, so ec alone proves nothing; only a status that still
        // counts as existing is reported as a failed check.
        if (ec && exists)
            throw HalvixException(QStringLiteral("Could not check whether %1 exists: %2")
                                      .arg(c, QString::fromStdString(ec.message())));
        if (!exists)
            continue;
        // Only a regular file can be the library (a directory would be "found" and then fail
        // to load); anything else falls through to the next candidate.
        if (!std::filesystem::is_regular_file(status)) {
            if (log)
                appLogger().warning(QStringLiteral("Skipping a library candidate that is not a regular file: ") + c);
            continue;
        }
        chosen = c;
        break;
    }
    if (chosen.isEmpty()) {
        if (log)
            appLogger().warning(QStringLiteral("Native library not found in candidates: ")
                                + candidates.join(QStringLiteral(", ")));
        // Falling back to the first entry lets the load error below name a concrete path. The list
        // has at least three entries, so first() is valid.
        chosen = candidates.first();
    }
    if (log)
        appLogger().debug(QStringLiteral("singbox native libs path: \"%1\"").arg(chosen));

    // Open exactly the file that was checked: a name without a directory would otherwise send
    // the loader through its own search path. The library is never closed: its threads may
    // post until the process ends.
    const QString file = QFileInfo(chosen).absoluteFilePath();
    // RTLD_NOW resolves the library's undefined functions here, so an unresolved one fails at load
    // and not in a later call. RTLD_LOCAL keeps its symbols out of the global scope, so lookups go
    // through this handle.
    void* handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        throw HalvixException(QStringLiteral("Failed to load dynamic library '%1': %2")
                                  .arg(chosen, QString::fromUtf8(reason ? reason : "unknown error")));
    }
    return HalvixBindings(handle, chosen);
}

void* HalvixBindings::symbol(const char* name)
{
    const auto it = m_symbols.find(name);
    if (it != m_symbols.end())
        return it->second;
    ::dlerror();
    void* fn = ::dlsym(m_handle, name);
    if (!fn)
        throw HalvixException(QStringLiteral("Failed to lookup symbol '%1' in %2").arg(QLatin1String(name), m_path));
    // Only found addresses are stored, so a missing name is looked up again, and throws again, at
    // each call.
    m_symbols.emplace(name, fn);
    return fn;
}
