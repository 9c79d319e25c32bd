/*
 * Wraps dlopen and dlsym so that a failed load or a missing required symbol becomes a StateError
 * with the loader's own text. RTLD_NOW makes unresolved symbols fail in the constructor and not in
 * the middle of a solve.
 */
#include "kt01/solver_cpsat/native_shim_library.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {

QString lastLoaderError()
{
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QStringLiteral("unknown loader error");
}

}  // namespace

NativeShimLibrary::NativeShimLibrary(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        throw StateError(QStringLiteral("not an absolute path"));
    // A path with a slash is opened as it stands; the loader searches nothing.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw StateError(lastLoaderError());
}

void* NativeShimLibrary::find(const char* name)
{
    // Clears any error left by an earlier call, so the text resolve() reads afterwards belongs to
    // this lookup.
    dlerror();
    return dlsym(m_handle, name);
}

void* NativeShimLibrary::resolve(const char* name)
{
    void* function = find(name);
    if (!function)
        throw StateError(QStringLiteral("symbol %1 not found: %2").arg(QLatin1String(name), lastLoaderError()));
    return function;
}

}  // namespace kt
