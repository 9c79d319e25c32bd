// Lets what is already queued on this thread run, without waiting for anything that takes time.
// A test that must see that nothing more happens after a step calls it instead of sleeping: the
// queued calls, posted events and deferred deletions the step left behind have then run.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace kt::test {

// Runs the posted events (queued calls among them) and the deletions deferred by deleteLater(),
// including what they queue in turn. Timers, sockets and other threads are not waited for.
inline void runPostedEvents()
{
    // A pass runs only what was queued before it began; what it queues waits for the next pass.
    // The chains of queued steps the tests wait out are two or three long.
    constexpr int kPasses = 10;
    for (int pass = 0; pass < kPasses; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace kt::test
