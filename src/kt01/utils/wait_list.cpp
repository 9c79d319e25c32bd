/*
 * Moves the waiting coroutines into a zero-delay timer call, which needs nothing from the list
 * when it runs.
 */
#include "kt01/utils/wait_list.h"

#include <QTimer>

namespace kt {

void WaitList::release()
{
    if (m_waiting.empty())
        return;
    QTimer::singleShot(0, [waiting = std::exchange(m_waiting, {})] {
        for (const std::coroutine_handle<> handle : waiting)
            handle.resume();
    });
}

}  // namespace kt
