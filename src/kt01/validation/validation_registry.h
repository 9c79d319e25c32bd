// The process-wide table of which checks run on which kind of model object, in registration
// order. All documents share it; it is refilled whenever a document is created.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kt01/validation/validation_check.h"

namespace kt {

class ValidationRegistry {
public:
    static ValidationRegistry& instance();

    // Appends the check to the kind's list; one check may serve several kinds.
    void registerCheck(ValidationKind kind, std::shared_ptr<ValidationCheck> check);
    // The kind's checks in registration order; empty when it has none.
    std::vector<std::shared_ptr<ValidationCheck>> getChecks(ValidationKind kind) const;
    void clear() { m_checks.clear(); }

private:
    std::map<ValidationKind, std::vector<std::shared_ptr<ValidationCheck>>> m_checks;
};

// Fills the registry with the program's fixed table of checks.
class ValidationSetup {
public:
    // Clears the registry and registers every check in the fixed order.
    static void configure();
};

}  // namespace kt
