// The text log of one solve, returned to the caller in the response's solve_log. Lines are kept
// up to a fixed count so a long search cannot grow the response without bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace ktsolver {

class SolveLog {
public:
    static constexpr std::size_t kMaxLines = 2000;

    SolveLog();

    void line(const std::string& text);
    // Seconds since the log was created, the time base of every solve line.
    double elapsedSeconds() const;
    // Seconds from the log's creation to that moment.
    double secondsAt(std::chrono::steady_clock::time_point moment) const;
    std::string text() const;

private:
    std::chrono::steady_clock::time_point m_start;
    std::string m_text;
    std::size_t m_lines = 0;
    std::size_t m_dropped = 0;
};

// printf-style formatting into a std::string, for log lines.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ktsolver
