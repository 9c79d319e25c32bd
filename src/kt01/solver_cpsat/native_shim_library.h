// The native solver shim as a loaded library: its C function types and typed symbol lookup.
// Only the exact absolute path is opened (no search, no name variants); the library is never
// unloaded, so every solve and cancel watcher can open it again by path and get the loaded copy.
#pragma once

#include <cstdint>

#include <QString>

namespace kt {

class NativeShimLibrary {
public:
    using VersionFunction = const char* (*)();
    using SolveFunction = std::uint8_t* (*)(const std::uint8_t* model, std::int64_t modelLength,
        double timeLimitSeconds, std::int64_t reserved, std::int64_t jobId, std::int64_t* responseLength);
    using FreeFunction = void (*)(std::uint8_t* response);
    using CancelFunction = void (*)(std::int64_t jobId);

    // Loads the library; raises StateError with the reason when the path is not absolute or the
    // library cannot be loaded.
    explicit NativeShimLibrary(const QString& path);

    // The named C function; raises StateError when the library does not export it.
    template <typename Function>
    Function function(const char* name)
    {
        return reinterpret_cast<Function>(resolve(name));
    }

private:
    void* resolve(const char* name);

    void* m_handle = nullptr;
};

}  // namespace kt
