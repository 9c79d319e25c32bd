// The host program's log: one line per call on standard error, each beginning "AppDelegate: ".
// Tests install a sink to read the lines.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace kt {

using HostLogSink = std::function<void(const QString& line)>;

// Writes "AppDelegate: " followed by the text, escaped: a line break or other control
// character in a handed-over path must not start a line of its own.
void hostLog(const QString& text);
// The text with control characters, the line and paragraph separators and "\" written as
// escapes ("\n", "\r", "\t", "\\", "\x1b", "\u2028").
QString escapeForLog(const QString& text);
// Installs a sink for whole lines and returns the previous one; an empty sink means stderr.
HostLogSink setHostLogSink(HostLogSink sink);
// A list as log lines write it: ["a", "b"].
QString formatPathList(const QStringList& paths);

}  // namespace kt
