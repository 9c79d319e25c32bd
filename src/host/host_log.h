// The host program's log: one line per call on standard error, each beginning "AppDelegate: ".
// Tests install a sink to read the lines.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace kt {

using HostLogSink = std::function<void(const QString& line)>;

// Writes "AppDelegate: " followed by the text.
void hostLog(const QString& text);
// Installs a sink for whole lines and returns the previous one; an empty sink means stderr.
HostLogSink setHostLogSink(HostLogSink sink);
// A list as log lines write it: ["a", "b"].
QString formatPathList(const QStringList& paths);

}  // namespace kt
