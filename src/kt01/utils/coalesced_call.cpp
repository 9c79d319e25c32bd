#include "kt01/utils/coalesced_call.h"

#include <exception>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

CoalescedCall::CoalescedCall(std::function<void()> call)
    : m_call(std::move(call))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Run from the event loop, where nothing may throw: a failure is logged as a listener's is.
        try {
            m_call();
        } catch (...) {
            Console::print(QStringLiteral("Error in a coalesced call: ") + errorText(std::current_exception()));
        }
    });
}

void CoalescedCall::request()
{
    if (!m_timer.isActive())
        m_timer.start();
}

}  // namespace kt
