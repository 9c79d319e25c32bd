#include "host/host_log.h"

#include <cstdio>

namespace kt {

namespace {

HostLogSink& currentSink()
{
    static HostLogSink sink;
    return sink;
}

}  // namespace

void hostLog(const QString& text)
{
    const QString line = QStringLiteral("AppDelegate: ") + text;
    if (const HostLogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

HostLogSink setHostLogSink(HostLogSink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

QString formatPathList(const QStringList& paths)
{
    QStringList quoted;
    quoted.reserve(paths.size());
    for (const QString& path : paths)
        quoted.append(u'"' + path + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

}  // namespace kt
