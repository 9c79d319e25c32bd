// Runs a function once per turn of the event loop however often it is asked for in between: a
// view that follows a model asks here on every change and redraws once after a burst of changes
// (an edit of the bell schedule adds hundreds of sessions, each of which notifies). The function
// runs from the event loop, never inside request(); one asked for is dropped with its owner.
//
// Ownership: the owner holds it by value next to what the function touches; UI thread only.
#pragma once

#include <functional>

#include <QTimer>

namespace kt {

class CoalescedCall {
public:
    explicit CoalescedCall(std::function<void()> call);
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    // Asks for the call at the next turn of the event loop; nothing more while one is asked for.
    void request();
    bool isPending() const { return m_timer.isActive(); }
    // Drops the call asked for, when the owner has just done the work itself.
    void cancel() { m_timer.stop(); }

private:
    std::function<void()> m_call;
    QTimer m_timer;
};

}  // namespace kt
