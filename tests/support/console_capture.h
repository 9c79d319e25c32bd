// Captures the console lines written while it lives, for tests that check exact log lines.
#pragma once

#include <QString>
#include <QStringList>

#include "kt01/utils/console.h"

namespace kt::test {

class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    // True when some captured line contains the text.
    bool contains(const QString& text) const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    Console::Sink m_previous;
};

}  // namespace kt::test
