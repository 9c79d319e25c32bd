/*
 * Swaps in a sink that appends to the object's list and restores the former one on destruction, so
 * nested captures must end innermost first.
 */
#include "support/console_capture.h"

namespace kt::test {

ConsoleCapture::ConsoleCapture()
{
    m_previous = Console::setSink([this](const QString& line) { m_lines.append(line); });
}

ConsoleCapture::~ConsoleCapture()
{
    Console::setSink(std::move(m_previous));
}

bool ConsoleCapture::contains(const QString& text) const
{
    for (const QString& line : m_lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

}  // namespace kt::test
