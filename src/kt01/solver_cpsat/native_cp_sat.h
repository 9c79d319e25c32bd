// Start-up of the CP-SAT engine: find the native solver shim beside the program, register its
// executor when it loads, and register the notices of the components the shim ships.
#pragma once

#include <optional>

#include <QString>

namespace kt {

class LicenseRegistry;
class SolverEngineSelector;

// The shim's file name on this platform.
QString nativeShimFileName();

// The first existing shim candidate for a program in executableDir: on macOS the bundle's
// Frameworks folder, then the program's own folder, then its "lib" folder. None when no
// candidate exists or executableDir is not absolute.
std::optional<QString> resolveLibraryPath(const QString& executableDir);

// Registers the shim's executor in the selector when the shim is found and loads, logging why
// not otherwise. Never raises. The first form looks beside the running executable.
void registerNativeCpSat();
void registerNativeCpSat(const QString& executableDir, SolverEngineSelector& selector);

// The shim's components, each with its licence text resource, in the order they are listed.
struct NativeSolverNotice {
    const char* component;
    const char* resource;
};
extern const NativeSolverNotice kNativeSolverNotices[2];

// Adds one notice source that reads the licence texts of kNativeSolverNotices when asked.
void registerNativeSolverLicenses();
void registerNativeSolverLicenses(LicenseRegistry& registry);

}  // namespace kt
