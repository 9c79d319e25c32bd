// The file-open channel "com.kestrune.timetable/file_open" between the host program and the
// application library, in one process. The host creates it before the library starts and hands
// it over through the library's entry point; the host owns it for the life of the process.
//
// Each side has an endpoint: it installs one handler for the calls from the other side and
// invokes methods on the other side. Calls are delivered from the event loop, never inside
// invokeMethod, and a call made before the other side has installed its handler is held until
// it does, so nothing sent early is lost. A handler answers each call at most once, possibly
// later (after a dialog); a call sent without a reply callback has its answer dropped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>

#include "channel/method_result.h"

namespace kt {

class FileOpenChannel {
public:
    static constexpr const char* kName = "com.kestrune.timetable/file_open";

    using ReplyCallback = std::function<void(const MethodResult&)>;
    using MethodHandler = std::function<void(const MethodCall&, ReplyCallback reply)>;

    class Endpoint {
    public:
        // Installs the handler for calls from the other side (an empty one removes it); held
        // calls are delivered to it from the event loop.
        void setMethodCallHandler(MethodHandler handler);
        bool hasHandler() const { return static_cast<bool>(m_handler); }

        // Sends a call to the other side. Returns false, sending nothing, when the argument is
        // not a channel value. `reply` is called once with the answer, from the event loop.
        bool invokeMethod(const QString& method, const QVariant& arguments = {}, ReplyCallback reply = {});

    private:
        friend class FileOpenChannel;
        struct Pending {
            MethodCall call;
            ReplyCallback reply;
        };

        void receive(Pending pending);
        void deliverHeld();
        void dispatch(Pending pending);

        FileOpenChannel* m_channel = nullptr;
        Endpoint* m_peer = nullptr;
        MethodHandler m_handler;
        std::vector<Pending> m_held;
    };

    FileOpenChannel();
    ~FileOpenChannel();
    FileOpenChannel(const FileOpenChannel&) = delete;
    FileOpenChannel& operator=(const FileOpenChannel&) = delete;

    QString name() const { return QString::fromLatin1(kName); }
    // The host program's end.
    Endpoint& host() { return m_host; }
    // The application library's end.
    Endpoint& library() { return m_library; }

private:
    // Queued work runs against this object, so nothing queued outlives the channel.
    QObject* context() const { return m_context.get(); }

    std::unique_ptr<QObject> m_context;
    Endpoint m_host;
    Endpoint m_library;
};

}  // namespace kt
