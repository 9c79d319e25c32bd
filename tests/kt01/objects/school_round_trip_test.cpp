// A solved school read and written back keeps every placement, every fixed state and every text
// a timetable shows: the generated school of the benchmarks (groups taking a lesson together),
// solved and accepted, with Lunch and Break sessions the user moved away from their slots.
#include <tuple>

#include <QMap>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/objects/sessions/session_display_utils.h"
#include "kt01/solver_cpsat/engine_choice.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/time/time_collection.h"
#include "kt01/validation/validation_registry.h"
#include "support/school_generator.h"

namespace kt::test {
namespace {

// Per session id: where it stands, its status and the texts a timetable shows for it.
QMap<qint64, QString> timetableOf(const School& school)
{
    QMap<qint64, QString> rows;
    for (const Session* session : school.sessions()) {
        rows.insert(session->id,
            QStringLiteral("day %1 slot %2 length %3 %4 | %5 | %6 | %7 | %8")
                .arg(session->day)
                .arg(session->hour)
                .arg(session->getLength())
                .arg(toString(session->getStatus()), SessionDisplayUtils::getLectureNameDisplay(*session),
                    SessionDisplayUtils::getProfessorDisplay(*session), SessionDisplayUtils::getRoomDisplay(*session),
                    SessionDisplayUtils::getStudentGroupDisplay(*session)));
    }
    return rows;
}

std::string differences(const QMap<qint64, QString>& before, const QMap<qint64, QString>& after)
{
    QStringList lines;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QString now = after.value(it.key(), QStringLiteral("<gone>"));
        if (now != it.value())
            lines.append(QStringLiteral("%1: %2 -> %3").arg(it.key()).arg(it.value(), now));
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (!before.contains(it.key()))
            lines.append(QStringLiteral("%1: new %2").arg(it.key()).arg(it.value()));
    }
    return lines.join(u'\n').toStdString();
}

// The group's Lunch (-10) or Break (-11) session at the day, placed by the school.
Session* specialSessionOf(const StudentGroup& group, qint64 specialId, int day)
{
    for (Session* session : group.getSessions()) {
        const auto* lecture = dynamic_cast<const GroupLecture*>(session->getLecture());
        if (lecture && lecture->getCourseLectureID() == QString::number(specialId) && session->day == day)
            return session;
    }
    return nullptr;
}

class SchoolRoundTripTest : public ::testing::Test {
protected:
    SchoolRoundTripTest() { ValidationSetup::configure(); }

    // The benchmarks' generated school (slot 3 a break, slot 6 lunch), checked, solved by the
    // heuristic solver and accepted.
    std::unique_ptr<DataEnvironment> solvedSchool()
    {
        GeneratedSchool generated = generateSchool(SchoolShape::ofSessions(250));
        auto document =
            std::make_unique<DataEnvironment>(QStringLiteral("/docs/round-trip.ktt"), std::move(generated.school));
        useEngine(*document, Engine::heuristic);
        waitForTask(document->validateTimetable());
        EXPECT_EQ(errorTexts(*document), QStringList());
        waitForTask(document->runSolver(false, std::nullopt));
        EXPECT_GT(document->solverState().stats().value_or(SolverStats()).placed, 200);
        document->applyPendingSolution();
        return document;
    }

    const FreshIds ids;
    const ConsoleCapture console;
};

TEST_F(SchoolRoundTripTest, ASolvedSchoolReadAndWrittenBackKeepsEveryPlacementStatusAndText)
{
    const std::unique_ptr<DataEnvironment> document = solvedSchool();
    School& school = document->school();
    const std::vector<StudentGroup*> groups = school.studentGroups();
    ASSERT_GE(groups.size(), 4u);
    // What a user may do on the fix-sessions grid: a Lunch moved to a class slot, a Break to
    // another day's first slot, a Lunch taken off the grid, a lesson fixed over a break.
    Session* lunch = specialSessionOf(*groups[0], CourseLecture::kLunchId, 0);
    Session* pause = specialSessionOf(*groups[1], CourseLecture::kBreakId, 1);
    Session* freed = specialSessionOf(*groups[2], CourseLecture::kLunchId, 2);
    ASSERT_TRUE(lunch && pause && freed);
    place(*lunch, 0, 9, SessionStatus::fixed);
    place(*pause, 2, 0, SessionStatus::fixed);
    place(*freed, -1, -1, SessionStatus::free);
    Session* lesson = nullptr;
    for (GroupLecture* lecture : groups[3]->getLectures()) {
        if (lecture->isLective() && !lecture->sessions().empty())
            lesson = lecture->sessions().front();
    }
    ASSERT_TRUE(lesson);
    place(*lesson, 4, 3, SessionStatus::fixed);
    // A lesson two groups take together, named by one group's text.
    const std::vector<Session*> sessions = school.sessions();
    const auto multi = std::find_if(sessions.begin(), sessions.end(),
        [](const Session* session) { return session->className() == QStringLiteral("MultiSession"); });
    ASSERT_NE(multi, sessions.end());
    EXPECT_FALSE(SessionDisplayUtils::getStudentGroupDisplay(**multi).isEmpty());

    const QMap<qint64, QString> solved = timetableOf(school);
    const std::unique_ptr<School> firstRead = School::fromJson(school.toJson());
    const Json firstWritten = firstRead->toJson();
    const std::unique_ptr<School> secondRead = School::fromJson(firstWritten);
    const Json secondWritten = secondRead->toJson();

    EXPECT_EQ(firstWritten.dump(1), secondWritten.dump(1));
    EXPECT_EQ(differences(solved, timetableOf(*firstRead)), "");
    EXPECT_EQ(differences(solved, timetableOf(*secondRead)), "");
    const Session* moved = secondRead->findSessionById(QString::number(lunch->id));
    ASSERT_TRUE(moved);
    EXPECT_EQ(std::tuple(moved->day, moved->hour, moved->getStatus()), std::tuple(0, 9, SessionStatus::fixed));
}

}  // namespace
}  // namespace kt::test
