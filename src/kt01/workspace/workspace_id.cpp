/*
 * Joins the clock's milliseconds to an atomic counter starting at 1, so concurrent calls get
 * distinct ids.
 */
#include "kt01/workspace/workspace_id.h"

#include <atomic>

#include "kt01/utils/clock.h"

namespace kt {

QString nextWorkspaceId()
{
    static std::atomic<quint64> sequence{0};
    const qint64 millis = Clock::current().now().microsecondsSinceEpoch() / 1000;
    return QStringLiteral("%1-%2").arg(millis).arg(++sequence);
}

}  // namespace kt
