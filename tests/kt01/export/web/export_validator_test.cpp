/*
 * Feeds ExportValidator small hand-built manifests, time collections and timetables, and checks
 * the wording, number and order of the problems it reports. The helpers fill in what a test does
 * not care about, so that only the fields it breaks can cause a problem. The single checks return
 * their problems directly, while validateAll gives a task that waitForTask has to finish first.
 */
#include "kt01/export/web/export_validator.h"

#include <gtest/gtest.h>

#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt::test {
namespace {

QStringList messagesOf(const std::vector<ExportError>& problems)
{
    QStringList messages;
    for (const ExportError& problem : problems) {
        // Each problem must carry the validation type. A mismatch fails the test but still lets
        // the remaining messages be collected.
        EXPECT_EQ(problem.type(), ExportErrorType::dataValidation);
        messages << problem.message();
    }
    return messages;
}

SessionData sessionOn(int day, int slot)
{
    SessionData session;
    // Empty colours are problems of their own, so both are filled in and only the day and the slot
    // can fail.
    session.backgroundColor = QStringLiteral("#E3F2FD");
    session.fontColor = QStringLiteral("#000000");
    session.dayOfWeek = day;
    session.timeSlot = slot;
    return session;
}

TimetableData timetable(const QString& name, QStringList collectionIds, std::vector<SessionData> sessions)
{
    // The name is the part that the problem messages quote; the id and the type are the same in
    // each test.
    return {QStringLiteral("sg_1"), name, QStringLiteral("studentGroup"), std::move(collectionIds), std::move(sessions),
        std::nullopt};
}

ManifestData manifestOf(const QString& schoolName, int itemCount)
{
    ManifestData manifest;
    manifest.schoolName = schoolName;
    // The items stay default-made, since these tests depend only on whether there are any.
    manifest.items.resize(static_cast<std::size_t>(itemCount));
    return manifest;
}

TEST(ExportValidator, EmptyNameAndNoItemsGiveTwoProblemsNameFirst)
{
    const auto problems = waitForTask(ExportValidator().validateAll(manifestOf(QString(), 0), {}, {}));
    EXPECT_EQ(messagesOf(problems),
        QStringList(
            {QStringLiteral("Manifest schoolName is empty"), QStringLiteral("Manifest has no items to export")}));
}

TEST(ExportValidator, EveryMissingCollectionReferenceCounts)
{
    // Only collection 1 is exported. The timetable names 9 twice and gets two equal problems, so
    // duplicates are not merged.
    const std::vector<TimeCollectionData> exported = {{QStringLiteral("1"), 5, {}}};
    const auto problems = ExportValidator().validateTimeCollectionReferences(
        {timetable(QStringLiteral("1A"), {QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("9")}, {})},
        exported);
    const QString expected = QStringLiteral("Timetable \"1A\" references non-existent TimeCollection: 9");
    EXPECT_EQ(messagesOf(problems), QStringList({expected, expected}));
}

TEST(ExportValidator, DaysZeroToSixPassAndOthersFail)
{
    std::vector<SessionData> sessions;
    // Nine sessions, from one day below the valid range to one above it: -1 and 7 are reported,
    // and 0 to 6 pass.
    for (int day = -1; day <= 7; ++day)
        sessions.push_back(sessionOn(day, 0));
    const auto problems = ExportValidator().validateSessionData({timetable(QStringLiteral("Zoë"), {}, sessions)});
    EXPECT_EQ(messagesOf(problems),
        QStringList({QStringLiteral("Session in timetable \"Zoë\" has invalid dayOfWeek: -1"),
            QStringLiteral("Session in timetable \"Zoë\" has invalid dayOfWeek: 7")}));
}

TEST(ExportValidator, OneSessionCanFailAllFourChecksInOrder)
{
    // Problems come out as slot, day, background colour and font colour. One failing check does
    // not hide the later ones.
    SessionData broken = sessionOn(9, -2);
    broken.backgroundColor.clear();
    broken.fontColor.clear();
    const auto problems = ExportValidator().validateSessionData({timetable(QStringLiteral("1A"), {}, {broken})});
    const QString prefix = QStringLiteral("Session in timetable \"1A\" has ");
    EXPECT_EQ(messagesOf(problems),
        QStringList({prefix + QStringLiteral("invalid timeSlot: -2"), prefix + QStringLiteral("invalid dayOfWeek: 9"),
            prefix + QStringLiteral("empty backgroundColor"), prefix + QStringLiteral("empty fontColor")}));
}

TEST(ExportValidator, ValidDataGivesNoProblemAndAllChecksAreJoined)
{
    const std::vector<TimeCollectionData> exported = {{QStringLiteral("1"), 5, {}}};
    // Day 6 is the last valid day, and collection 1 is among the exported ones, so no check has
    // anything to report.
    EXPECT_TRUE(waitForTask(ExportValidator().validateAll(manifestOf(QStringLiteral("Escola"), 1), exported,
                                {timetable(QStringLiteral("1A"), {QStringLiteral("1")}, {sessionOn(6, 3)})}))
                    .empty());
    // Breaks one thing for each check, which shows the order of the joined list: manifest,
    // collection references, then sessions.
    const auto problems = waitForTask(ExportValidator().validateAll(manifestOf(QString(), 1), exported,
        {timetable(QStringLiteral("1A"), {QStringLiteral("2")}, {sessionOn(0, -1)})}));
    EXPECT_EQ(messagesOf(problems),
        QStringList({QStringLiteral("Manifest schoolName is empty"),
            QStringLiteral("Timetable \"1A\" references non-existent TimeCollection: 2"),
            QStringLiteral("Session in timetable \"1A\" has invalid timeSlot: -1")}));
}

}  // namespace
}  // namespace kt::test
