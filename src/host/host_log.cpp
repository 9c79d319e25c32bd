/*
 * Builds one log line from a text: hostLog() adds the prefix, escapes the text and passes the line
 * to the installed sink or, without one, to stderr. The sink is shared by the whole process and
 * has no lock, so replace it only while no other thread logs.
 */
#include "host/host_log.h"

#include <cstdio>

namespace kt {

namespace {

// Local to the function, so it is built on first use, however early the first log call comes.
HostLogSink& currentSink()
{
    static HostLogSink sink;
    return sink;
}

bool needsEscape(char16_t c)
{
    // The backslash is included so that a real line break and a typed backslash followed by n stay
    // distinct in the log.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || c == u'\\';
}

QString escapeOne(char16_t c)
{
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    case u'\\':
        return QStringLiteral("\\\\");
    default:
        return c <= 0xff ? QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
}

}  // namespace

QString escapeForLog(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (needsEscape(c.unicode()))
            escaped += escapeOne(c.unicode());
        else
            escaped += c;
    }
    return escaped;
}

void hostLog(const QString& text)
{
    const QString line = QStringLiteral("AppDelegate: ") + escapeForLog(text);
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
