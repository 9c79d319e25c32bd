// A cooperative stop request, shared between whoever may stop a piece of work (a dialog's Cancel
// button) and the work itself (an export loop, a converter parsing on a worker thread). Copies
// share one flag, so a copy captured by a worker sees a cancel made through the dialog's copy.
// Every member may be called from any thread.
//
//     CancellationToken token;                       // the dialog keeps it
//     runInWorker<Result>([token] { ...; token.throwIfCancelled(); ... });
//     token.cancel();                                // from the Cancel button
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

// Work stopped because its token was cancelled; the awaiting side treats it as an ending the user
// asked for, not as a failure to report.
class CancelledException : public KTException {
    using KTException::KTException;
};

class CancellationToken {
    struct State;

public:
    // One callback given to onCancel, removed when the registration ends (destroyed, reset or
    // overwritten). Ending it while the callback runs on another thread waits for that run to
    // finish, so the callback never outlives what it captured. Move-only.
    class Registration {
    public:
        Registration() = default;
        ~Registration() { reset(); }
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        void reset();

    private:
        friend class CancellationToken;
        Registration(std::shared_ptr<State> state, std::uint64_t id);

        std::shared_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    // A new token, not cancelled.
    CancellationToken();

    // Sets the flag. The first call runs every registered callback once, on the calling thread,
    // in registration order; later calls do nothing. A callback that raises is logged and the
    // next one still runs.
    void cancel() const;
    bool isCancelled() const;
    // Raises CancelledException once the token is cancelled; a worker's loop calls it between steps.
    void throwIfCancelled() const;

    // Runs `callback` once when the token is cancelled: on the cancelling thread, or at once on
    // this thread when the token is cancelled already (the registration is then empty).
    [[nodiscard]] Registration onCancel(std::function<void()> callback) const;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace kt
