// Checks the fields of the professor add and edit dialogs before a professor is created or
// changed; answers the text to show under a failing field, or nothing.
#pragma once

#include <optional>

#include <QString>

#include "kt01/utils/ordered_map.h"

namespace kt {

class CheckedDocument;

class ProfessorValidator {
public:
    // "Name is required" when empty after trimming; "Name must be at least 2 characters".
    static std::optional<QString> validateName(const std::optional<QString>& name);
    // No seminar is a valid choice; otherwise the trimmed text must be one of the school's
    // seminars exactly.
    static std::optional<QString> validateSeminar(
        const std::optional<QString>& seminar, const CheckedDocument& document);
    // Any profile id is accepted.
    static std::optional<QString> validateProfile(const std::optional<QString>& profileId);
    // The failing fields only, in the order "name", "seminar", "profile".
    static OrderedMap<QString> validateAll(const CheckedDocument& document, const std::optional<QString>& name,
        const std::optional<QString>& profileId, const std::optional<QString>& seminar);
};

}  // namespace kt
