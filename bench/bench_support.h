// What the size-sweeping benchmarks share: wall time since a start, and the sizes to run.
#pragma once

#include <chrono>
#include <cstdlib>
#include <vector>

namespace kt::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The integers given on the command line, or the defaults when there are none.
inline std::vector<int> sizesFromArguments(int argc, char** argv, std::vector<int> defaults)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    return sizes.empty() ? defaults : sizes;
}

}  // namespace kt::bench
