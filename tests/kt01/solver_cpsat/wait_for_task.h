// Runs a coroutine to its end inside a local event loop and hands back its value or rethrows its
// error (QCoro's own waitFor never returns when the coroutine throws).
#pragma once

#include <exception>
#include <optional>

#include <QEventLoop>

#include <qcoro/qcorotask.h>

namespace kt::test {

template <typename T>
T waitForTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    const auto runner = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    const QCoro::Task<> running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

// The same for a coroutine without a value.
inline void waitForTask(QCoro::Task<> task)
{
    const auto valued = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    waitForTask(valued(std::move(task)));
}

}  // namespace kt::test
