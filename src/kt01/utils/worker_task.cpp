#include "kt01/utils/worker_task.h"

#include <QMetaObject>

namespace kt {

std::shared_ptr<WorkerRelay> WorkerRelay::create()
{
    return std::shared_ptr<WorkerRelay>(new WorkerRelay, [](WorkerRelay* relay) { relay->deleteLater(); });
}

void WorkerRelay::deliverLater(const std::shared_ptr<WorkerRelay>& relay)
{
    QMetaObject::invokeMethod(
        relay.get(), [relay] { Q_EMIT relay->delivered(); }, Qt::QueuedConnection);
}

}  // namespace kt
