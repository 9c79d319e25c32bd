/*
 * Checks the fields of a professor form, where an empty optional means the value is accepted and a
 * text is the message to show. validateAll() runs the single checks and gathers their messages by
 * field name.
 */
#include "kt01/validation/professor_validator.h"

#include "kt01/objects/school.h"
#include "kt01/validation/checked_document.h"

namespace kt {

std::optional<QString> ProfessorValidator::validateName(const std::optional<QString>& name)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Name is required");
    // Counted after trimming, so " A " has length 1 and is refused, while "Al" passes.
    if (trimmed.size() < 2)
        return QStringLiteral("Name must be at least 2 characters");
    return std::nullopt;
}

std::optional<QString> ProfessorValidator::validateSeminar(
    const std::optional<QString>& seminar, const CheckedDocument& document)
{
    const QString trimmed = seminar.value_or(QString()).trimmed();
    // A missing or blank seminar is accepted, which makes the field optional.
    if (trimmed.isEmpty() || document.school().seminars.contains(trimmed))
        return std::nullopt;
    return QStringLiteral("Selected seminar does not exist in school");
}

std::optional<QString> ProfessorValidator::validateProfile(const std::optional<QString>&)
{
    return std::nullopt;
}

OrderedMap<QString> ProfessorValidator::validateAll(const CheckedDocument& document, const std::optional<QString>& name,
    const std::optional<QString>& profileId, const std::optional<QString>& seminar)
{
    OrderedMap<QString> failures;
    const std::pair<const char*, std::optional<QString>> results[] = {
        {"name", validateName(name)},
        {"seminar", validateSeminar(seminar, document)},
        {"profile", validateProfile(profileId)},
    };
    // Only failed fields are entered, so an empty map means that all checks passed.
    for (const auto& [field, message] : results) {
        if (message)
            failures.insert(QString::fromLatin1(field), *message);
    }
    return failures;
}

}  // namespace kt
