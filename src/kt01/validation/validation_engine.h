// Runs the registered checks over one document's school in a fixed order: the school, its
// sessions, professors, courses with their course lectures, then student groups with their group
// lectures. The walk yields to the event loop between checks, so a long run neither freezes the
// window nor outruns its time limit; a check that fails is recorded as a finding and the walk
// goes on. One engine per document.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "kt01/utils/event_loop_yield.h"
#include "kt01/validation/validation_check.h"

namespace kt {

class CheckedDocument;
class ValidationRegistry;

class ValidationEngine {
public:
    using Clock = std::chrono::steady_clock;

    struct Outcome {
        std::vector<TimetableProblem> problems;
        // The deadline passed before every check had run; the problems are partial.
        bool timedOut = false;
    };

    // `lifetime` expires when the document goes away: a walk suspended at a yield then stops
    // without touching the document again.
    ValidationEngine(CheckedDocument& document, std::weak_ptr<void> lifetime);
    ValidationEngine(CheckedDocument& document, std::weak_ptr<void> lifetime, ValidationRegistry& registry);

    bool isValidating() const { return m_isValidating; }
    // Walks the school. A call while a walk runs on this engine gives an empty outcome at once.
    QCoro::Task<Outcome> validate(Clock::time_point deadline = Clock::time_point::max());

private:
    struct Walk;
    QCoro::Task<> walkSchool(Walk& walk);
    // Runs the kind's checks on the entity; the school, sessions and teachers are named in log
    // lines for what their checks find.
    QCoro::Task<> runChecks(Walk& walk, ValidationKind kind, KTObject& entity);

    CheckedDocument& m_document;
    std::weak_ptr<void> m_lifetime;
    ValidationRegistry& m_registry;
    bool m_isValidating = false;
};

// The finding recorded when a check fails with an error instead of returning.
TimetableProblem validationErrorProblem(const QString& checkName, const QString& error);

}  // namespace kt
