/*
 * Hands each line to a replaceable sink kept in one function-local static, or writes it to
 * standard error as UTF-8 while that sink is empty.
 */
#include "kt01/utils/console.h"

#include <cstdio>

namespace kt {

namespace {
Console::Sink& currentSink()
{
    static Console::Sink sink;
    return sink;
}
}  // namespace

void Console::print(const QString& line)
{
    if (const Sink& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stderr);
    std::fputc('\n', stderr);
}

Console::Sink Console::setSink(Sink sink)
{
    // The old sink is moved out before the assignment below overwrites it.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace kt
