/*
 * Gathers a solve's log in one string, timed by a steady clock from construction; past the cap,
 * lines are only counted, and the count is reported when the text is read.
 */
#include "solve_log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace ktsolver {

SolveLog::SolveLog()
    : m_start(std::chrono::steady_clock::now())
{
}

void SolveLog::line(const std::string& text)
{
    if (m_lines >= kMaxLines) {
        ++m_dropped;
        return;
    }
    ++m_lines;
    m_text += text;
    m_text += '\n';
}

double SolveLog::elapsedSeconds() const
{
    return secondsAt(std::chrono::steady_clock::now());
}

double SolveLog::secondsAt(std::chrono::steady_clock::time_point moment) const
{
    return std::chrono::duration<double>(moment - m_start).count();
}

std::string SolveLog::text() const
{
    if (m_dropped == 0)
        return m_text;
    // Appended to a copy, so repeated calls never pile up notes in m_text.
    return m_text + format("(%zu further lines omitted)\n", m_dropped);
}

std::string format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    // Measuring consumes its argument list, so args is kept for the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    // One byte more for the terminating zero: "abc" takes 4. A negative length (a formatting
    // error) counts as 0.
    std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), pattern, args);
    va_end(args);
    return std::string(buffer.data());
}

}  // namespace ktsolver
