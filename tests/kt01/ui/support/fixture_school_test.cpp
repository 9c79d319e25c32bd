/*
 * Builds the fixture school, compares it with the description other tests rely on, then saves it
 * and reads it into a second document. The second half shows that sessions keep their number, ids
 * and status through the file.
 */
#include "fixture_school.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

TEST(FixtureSchoolTest, HoldsWhatItsHeaderPromisesAndSurvivesASaveAndARead)
{
    ConsoleCapture console;
    const FixtureSchool f = buildFixtureSchool();
    EXPECT_EQ(f.school->courses().size(), 2u);
    // Maths, Physics and Languages make three; the multi lecture counts once, not once for each
    // sub-lecture.
    int lective = 0;
    for (const GroupLecture* lecture : f.group1A->getLectures())
        lective += lecture->isLective() ? 1 : 0;
    EXPECT_EQ(lective, 3);
    ASSERT_NE(dynamic_cast<GroupMultiLecture*>(FixtureSchool::lectureOf(*f.group1A, *f.languages)), nullptr);
    EXPECT_EQ(f.ada->getProfile(), f.compact);
    EXPECT_EQ(f.bob->getProfile(), nullptr);
    EXPECT_EQ(f.ada->getStandBys(), std::vector<StandBy*>{f.yardDuty});
    // The cast gives both sides the same base pointer type for the comparison.
    EXPECT_EQ(f.staffSession->getParentLecture(), static_cast<KTObject*>(f.staff));
    for (const Session* session : FixtureSchool::lectureOf(*f.group1A, *f.physics)->sessions())
        EXPECT_EQ(session->getLength(), 2);
    EXPECT_EQ(f.placedSession->status, SessionStatus::autolocated);
    EXPECT_EQ(f.fixedSession->status, SessionStatus::fixed);
    EXPECT_EQ(f.unplacedSession->status, SessionStatus::free);
    EXPECT_EQ(f.fixedSession->day, 1);
    EXPECT_EQ(f.fixedSession->hour, 1);

    // The fixture's default path is only a name, so the save goes to a temporary folder, which is
    // removed when the test ends.
    QTemporaryDir dir;
    f.document->setFilePath(QDir(dir.path()).filePath("fixture.ktt"));
    waitForTask(f.document->saveToFile());
    // Starts from an empty school, so whatever is found in it afterwards came from the file.
    DataEnvironment read(f.document->filePath(), std::make_unique<School>());
    waitForTask(read.loadFromFile());
    EXPECT_EQ(read.school().sessions().size(), f.school->sessions().size());
    // Looking the session up by its old id also checks that reading does not number objects anew.
    const Session* fixed = read.school().findSessionById(QString::number(f.fixedSession->id));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->status, SessionStatus::fixed);
}

}  // namespace
}  // namespace kt::test
