// Starts the process again, once, with glibc's heap asking the kernel for transparent huge pages,
// so that a large timetable's solve does not spend its time on page faults.
#pragma once

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

namespace kt {

// The GLIBC_TUNABLES the restarted process is given, from the current GLIBC_TUNABLES and LD_PRELOAD
// (either may be null); none when the process is to go on as it is.
inline std::optional<std::string> hugePageTunables(const char* tunables, const char* preloaded)
{
    constexpr const char* kName = "glibc.malloc.hugetlb";
    if (tunables != nullptr && std::strstr(tunables, kName) != nullptr)
        return std::nullopt;
    if (preloaded != nullptr && std::strstr(preloaded, "vgpreload") != nullptr)
        return std::nullopt;
    const std::string added = std::string(kName) + "=1";
    return tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ":" + added : added;
}

// The solver's formulas are millions of small clauses, written once and then read at random: in
// 4 KB pages a school of 3,000 sessions took 100,000 page faults, in 2 MB pages 6,000, and tight
// generated schools of 1,000-3,000 sessions were solved 10-20 % faster (2-10 % more memory).
// glibc reads its tunables only as a process starts, so the process is started again with the
// tunable added to its environment; the same process id, arguments and environment go on. A
// GLIBC_TUNABLES that already names the tunable (glibc.malloc.hugetlb=0 turns it off) is left as
// it is, which also keeps the restart from repeating. Under valgrind (whose preloaded library is
// vgpreload_*) the process is not restarted: the new one would run outside it, unmeasured. Call
// first in main, before any thread.
inline void restartWithHugePageHeap(char** argv)
{
    const std::optional<std::string> tunables =
        hugePageTunables(std::getenv("GLIBC_TUNABLES"), std::getenv("LD_PRELOAD"));
    if (!tunables || setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not restarted (no /proc, say): this process goes on with its usual pages.
}

}  // namespace kt
