/*
 * Carries calls and answers between two endpoints by queuing every hop on the event loop.
 * invokeMethod posts a call to the peer's receive, which hands it to dispatch or parks it in
 * m_held until a handler is installed and deliverHeld drains the list. The handler's answer goes
 * through checkedResult and then the once-only wrapper made when the call was sent, which queues
 * it back to the caller.
 */
#include "channel/file_open_channel.h"

#include <QMetaObject>
#include <QPointer>

namespace kt {

namespace {

// Answers reach the caller from the event loop, as calls do, and at most once.
FileOpenChannel::ReplyCallback onceFromEventLoop(QObject* context, FileOpenChannel::ReplyCallback reply)
{
    // Shared, not held by value: copying a std::function copies its captures, so with a plain bool
    // two copies of one reply could both answer.
    auto answered = std::make_shared<bool>(false);
    return [context = QPointer<QObject>(context), reply = std::move(reply), answered](const MethodResult& result) {
        if (*answered || !context)
            return;
        *answered = true;
        if (!reply)
            return;
        QMetaObject::invokeMethod(
            context, [reply, result] { reply(result); }, Qt::QueuedConnection);
    };
}

MethodResult checkedResult(const MethodResult& result)
{
    if (result.isSuccess() && !isChannelValue(result.value()))
        return MethodResult::error(QStringLiteral("INVALID_RESULT"), QStringLiteral("result is not a channel value"));
    // The error still reaches the caller with its code and message; only the details the channel
    // can't carry are left out.
    if (result.isError() && !isChannelValue(result.errorDetails()))
        return MethodResult::error(result.errorCode(), result.errorMessage());
    return result;
}

}  // namespace

FileOpenChannel::FileOpenChannel()
    : m_context(std::make_unique<QObject>())
{
    // The endpoints point at this object and at each other, so the channel has to stay at one
    // address.
    m_host.m_channel = this;
    m_host.m_peer = &m_library;
    m_library.m_channel = this;
    m_library.m_peer = &m_host;
}

FileOpenChannel::~FileOpenChannel() = default;

void FileOpenChannel::Endpoint::setMethodCallHandler(MethodHandler handler)
{
    m_handler = std::move(handler);
    if (m_handler && !m_held.empty())
        QMetaObject::invokeMethod(
            m_channel->context(), [this] { deliverHeld(); }, Qt::QueuedConnection);
}

bool FileOpenChannel::Endpoint::invokeMethod(const QString& method, const QVariant& arguments, ReplyCallback reply)
{
    // A refused call never runs its reply; the false return is the only sign.
    if (!isChannelValue(arguments))
        return false;
    Pending pending{MethodCall{method, arguments}, onceFromEventLoop(m_channel->context(), std::move(reply))};
    Endpoint* peer = m_peer;
    QMetaObject::invokeMethod(
        m_channel->context(), [peer, pending = std::move(pending)]() mutable { peer->receive(std::move(pending)); },
        Qt::QueuedConnection);
    return true;
}

void FileOpenChannel::Endpoint::receive(Pending pending)
{
    // Calls keep their order: a new call waits behind calls still held.
    if (!m_handler || !m_held.empty()) {
        m_held.push_back(std::move(pending));
        return;
    }
    dispatch(std::move(pending));
}

void FileOpenChannel::Endpoint::deliverHeld()
{
    // The handler is tested again each round because it may remove itself while it runs; the
    // remaining calls then stay held.
    while (m_handler && !m_held.empty()) {
        Pending next = std::move(m_held.front());
        m_held.erase(m_held.begin());
        dispatch(std::move(next));
    }
}

void FileOpenChannel::Endpoint::dispatch(Pending pending)
{
    const MethodHandler handler = m_handler;  // the handler may replace itself while it runs
    ReplyCallback reply = std::move(pending.reply);
    handler(pending.call, [reply](const MethodResult& result) { reply(checkedResult(result)); });
}

}  // namespace kt
