// Helpers for the host's tests: a log capture, and a fake application library on the library's
// end of the file-open channel.
#pragma once

#include <optional>

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "channel/file_open_channel.h"
#include "host/host_log.h"
#include "support/posted_events.h"

namespace kt::test {

// Creates an empty file in the folder and gives its absolute path.
inline QString createFile(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
}

// Collects the host's log lines while it lives.
class HostLogCapture {
public:
    HostLogCapture()
        : m_previous(setHostLogSink([this](const QString& line) { m_lines.append(line); }))
    {
    }
    ~HostLogCapture() { setHostLogSink(std::move(m_previous)); }
    HostLogCapture(const HostLogCapture&) = delete;
    HostLogCapture& operator=(const HostLogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& text) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const QString& line) { return line.contains(text); });
    }

private:
    QStringList m_lines;
    HostLogSink m_previous;
};

// The library's end of the channel as a test drives it: records what the host sends and calls
// the host's methods, waiting for the answer.
class FakeLibrary {
public:
    explicit FakeLibrary(FileOpenChannel& channel)
        : m_channel(channel)
    {
        channel.library().setMethodCallHandler([this](const MethodCall& call, FileOpenChannel::ReplyCallback reply) {
            m_received.append(call);
            reply(MethodResult::success());
        });
    }

    // Calls a host method and waits for its answer; nullopt when none came.
    std::optional<MethodResult> call(const QString& method, const QVariant& argument = {}, int timeoutMs = 2000)
    {
        auto answer = std::make_shared<std::optional<MethodResult>>();
        m_channel.library().invokeMethod(method, argument, [answer](const MethodResult& r) { *answer = r; });
        static_cast<void>(QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs));
        return *answer;
    }

    // Calls a host method and lets the queued deliveries run; the answer if one came by then, as
    // every answer the host gives without a person's help does.
    std::optional<MethodResult> callAndSettle(const QString& method, const QVariant& argument = {})
    {
        auto answer = std::make_shared<std::optional<MethodResult>>();
        m_channel.library().invokeMethod(method, argument, [answer](const MethodResult& r) { *answer = r; });
        runPostedEvents();
        return *answer;
    }

    // Lets queued deliveries run, then gives what the host sent so far.
    const QList<MethodCall>& received()
    {
        runPostedEvents();
        return m_received;
    }

private:
    FileOpenChannel& m_channel;
    QList<MethodCall> m_received;
};

}  // namespace kt::test
