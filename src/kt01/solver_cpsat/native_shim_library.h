// The native solver shim as a loaded library: its C function types and typed symbol lookup.
// Only the exact absolute path is opened (no search, no name variants); the library is never
// unloaded, so every solve and solve watcher can open it again by path and get the loaded copy.
#pragma once

#include <cstdint>

#include <QString>

namespace kt {

// The shim's KtsolverProgress record, field for field (the shim's tests hold the two together).
struct KtsolverProgressRecord {
    std::int32_t stage;
    std::int32_t solutionsFound;
    double objectiveValue;
    double objectiveBound;
};

class NativeShimLibrary {
public:
    using VersionFunction = const char* (*)();
    using SolveFunction = std::uint8_t* (*)(const std::uint8_t* model, std::int64_t modelLength,
        double timeLimitSeconds, std::int64_t reserved, std::int64_t jobId, std::int64_t* responseLength);
    using FreeFunction = void (*)(std::uint8_t* response);
    using CancelFunction = void (*)(std::int64_t jobId);
    using ProgressFunction = int (*)(std::int64_t jobId, KtsolverProgressRecord* progress);

    // Loads the library; raises StateError with the reason when the path is not absolute or the
    // library cannot be loaded.
    explicit NativeShimLibrary(const QString& path);

    // The named C function; raises StateError when the library does not export it.
    template <typename Function>
    Function function(const char* name)
    {
        return reinterpret_cast<Function>(resolve(name));
    }
    // The named C function, or null when the library does not export it (an older shim).
    template <typename Function>
    Function optionalFunction(const char* name)
    {
        return reinterpret_cast<Function>(find(name));
    }

private:
    void* resolve(const char* name);
    void* find(const char* name);

    void* m_handle = nullptr;
};

}  // namespace kt
