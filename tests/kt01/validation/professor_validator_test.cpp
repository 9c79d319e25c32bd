/*
 * Checks the rules for a professor's name, seminar and profile, first one field at a time and then
 * together. Single-field checks return a message, or nullopt when the value is accepted. The
 * combined check returns pairs of field name and message for the fields that failed, and is empty
 * when all pass.
 */
#include "kt01/validation/professor_validator.h"

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "support/console_capture.h"

namespace kt {
namespace {

TEST(ProfessorValidatorTest, Name)
{
    // Length is judged after trimming: " A " counts as one character and is too short, and two
    // spaces count as no name at all.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {std::nullopt, QStringLiteral("Name is required")},
        {QStringLiteral("  "), QStringLiteral("Name is required")},
        {QStringLiteral(" A "), QStringLiteral("Name must be at least 2 characters")},
        {QStringLiteral("Al"), std::nullopt},
    };
    for (const auto& [name, message] : cases)
        EXPECT_EQ(ProfessorValidator::validateName(name), message);
}

TEST(ProfessorValidatorTest, SeminarAndAllFields)
{
    test::ConsoleCapture console;
    auto school = std::make_unique<School>(QStringLiteral("S"));
    school->seminars = {QStringLiteral("Science"), QStringLiteral("Arts")};
    const DataEnvironment document(QStringLiteral("/docs/s.ktt"), std::move(school));

    // Spaces around a seminar are ignored but case is not, so " Arts " is found and "arts" is not.
    // No seminar at all is accepted.
    EXPECT_EQ(ProfessorValidator::validateSeminar(QStringLiteral(" Arts "), document), std::nullopt);
    EXPECT_EQ(ProfessorValidator::validateSeminar(QStringLiteral("arts"), document),
        QStringLiteral("Selected seminar does not exist in school"));
    EXPECT_EQ(ProfessorValidator::validateSeminar(std::nullopt, document), std::nullopt);
    EXPECT_EQ(ProfessorValidator::validateProfile(QString()), std::nullopt);

    const auto failures = ProfessorValidator::validateAll(document, QString(), std::nullopt, QStringLiteral("Music"));
    ASSERT_EQ(failures.size(), 2u);
    // The name failure must come before the seminar failure, so the entries are read in iteration
    // order rather than looked up by key.
    auto it = failures.begin();
    EXPECT_EQ(*it, std::make_pair(QStringLiteral("name"), QStringLiteral("Name is required")));
    ++it;
    EXPECT_EQ(
        *it, std::make_pair(QStringLiteral("seminar"), QStringLiteral("Selected seminar does not exist in school")));
    EXPECT_TRUE(ProfessorValidator::validateAll(document, QStringLiteral("Ana"), {}, QStringLiteral("Arts")).isEmpty());
}

}  // namespace
}  // namespace kt
