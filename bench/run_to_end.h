// Runs a coroutine to its end inside a local event loop, for the benchmarks' main functions.
#pragma once

#include <optional>

#include <QEventLoop>

#include <qcoro/qcorotask.h>

namespace kt::bench {

template <typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    const auto runner = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        loop.quit();
    };
    const QCoro::Task<> running = runner();
    if (!result)
        loop.exec();
    return std::move(*result);
}

}  // namespace kt::bench
