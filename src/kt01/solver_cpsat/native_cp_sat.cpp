/*
 * Looks for the solver shim near the program and, when an executor can be made from it, hands that
 * executor to the selector. A missing file or a null from tryCreate leaves the selector as it was.
 * Licence notices take a separate path: registration passes on a function, and the texts are read
 * from the resources only when that function runs.
 */
#include "kt01/solver_cpsat/native_cp_sat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"
#include "kt01/solver_cpsat/solver_engine_selector.h"
#include "kt01/utils/console.h"
#include "kt01/utils/license_registry.h"

namespace kt {

namespace {

QStringList candidatePaths(const QString& executableDir)
{
    const QDir dir(executableDir);
    QStringList candidates;
#ifdef Q_OS_MACOS
    // The joined path holds ".." and a double slash, which cleanPath folds: a program in
    // X.app/Contents/MacOS gives X.app/Contents/Frameworks/libktsolver.dylib.
    candidates << QDir::cleanPath(
        dir.absoluteFilePath(QStringLiteral("../Frameworks/")) + QLatin1Char('/') + nativeShimFileName());
#endif
    candidates << dir.absoluteFilePath(nativeShimFileName());
    candidates << dir.absoluteFilePath(QStringLiteral("lib/") + nativeShimFileName());
    return candidates;
}

QString readResourceText(const QString& resource)
{
    QFile file(QStringLiteral(":/") + resource);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("Cannot read %1: %2").arg(resource, file.errorString()), resource);
    return QString::fromUtf8(file.readAll());
}

// A text that cannot be read throws inside the coroutine, so the awaiting caller gets the
// exception and no partial list.
QCoro::Task<QList<LicenseEntry>> nativeSolverNotices()
{
    QList<LicenseEntry> entries;
    for (const NativeSolverNotice& notice : kNativeSolverNotices)
        entries.append({{QString::fromUtf8(notice.component)}, readResourceText(QString::fromUtf8(notice.resource))});
    co_return entries;
}

}  // namespace

const NativeSolverNotice kNativeSolverNotices[2] = {
    {"CaDiCaL", "assets/oss_licenses/cadical.txt"},
    {"Protocol Buffers", "assets/oss_licenses/protobuf.txt"},
};

QString nativeShimFileName()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("libktsolver.dylib");
#else
    return QStringLiteral("libktsolver.so");
#endif
}

std::optional<QString> resolveLibraryPath(const QString& executableDir)
{
    // A relative folder would be resolved against the working directory, so it is refused before
    // any candidate is built.
    if (executableDir.isEmpty() || !QDir::isAbsolutePath(executableDir))
        return std::nullopt;
    // The first hit wins, so the order of candidatePaths() is the priority. isFile() accepts a
    // link to a file but not a folder of that name.
    for (const QString& candidate : candidatePaths(executableDir))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return std::nullopt;
}

void registerNativeCpSat()
{
    registerNativeCpSat(QCoreApplication::applicationDirPath(), SolverEngineSelector::instance());
}

void registerNativeCpSat(const QString& executableDir, SolverEngineSelector& selector)
{
    const std::optional<QString> path = resolveLibraryPath(executableDir);
    if (!path) {
        Console::print(QStringLiteral("[CPSAT] no native library found — classic engine only"));
        return;
    }
    std::shared_ptr<FfiCpSatExecutor> executor = FfiCpSatExecutor::tryCreate(*path);
    if (!executor)
        return;
    selector.setExecutor(std::move(executor));
    Console::print(QStringLiteral("[CPSAT] native engine registered: ") + *path);
}

void registerNativeSolverLicenses()
{
    registerNativeSolverLicenses(LicenseRegistry::instance());
}

void registerNativeSolverLicenses(LicenseRegistry& registry)
{
    registry.addLicense(nativeSolverNotices);
}

}  // namespace kt
