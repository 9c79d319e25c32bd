/*
 * Tests three checks that run on the whole school: one on how diversification topics and groups
 * are set up, one on sessions that clash within a group and its feeders, and one on lectures tied
 * to the same day. The fixture adds a second course beside the one from CheckTest. The first two
 * tests work on that second course, the last one on the Maths and Physics of the first. Where
 * several findings come back, their order is part of what is expected, since they are read by
 * index.
 */
#include "check_fixture.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/relations/lecture_relation.h"

namespace kt {
namespace {

using test::place;

// A course with a common lecture (Maths) and typed lectures of two topics; normal groups A and B
// feed the diversification group D.
class DiversificationChecksTest : public test::CheckTest {
protected:
    void SetUp() override
    {
        test::CheckTest::SetUp();
        diverCourse = addCourse(QStringLiteral("3 ESO"));
        sciences = diverCourse->addDiversificationTopic(QStringLiteral("Sciences")).id;
        languages = diverCourse->addDiversificationTopic(QStringLiteral("Languages")).id;
        // These roles and loads decide what the first test expects: Sciences has 3 + 2 = 5 main
        // sessions against 4 substitute ones, and Languages has a main lecture but no substitute.
        addTyped(QStringLiteral("Maths"), DiverRole::common, std::nullopt, 2);
        addTyped(QStringLiteral("Bio"), DiverRole::main, sciences, 3);
        addTyped(QStringLiteral("Tech"), DiverRole::main, sciences, 2);
        addTyped(QStringLiteral("Arts"), DiverRole::substitute, sciences, 4);
        addTyped(QStringLiteral("Latin"), DiverRole::main, languages, 2);
        a = addGroup(*diverCourse, QStringLiteral("A"));
        b = addGroup(*diverCourse, QStringLiteral("B"));
        // The kind is set while the group is still owned here. After the move only the pointer
        // that the school returns may be used.
        auto diver = std::make_unique<StudentGroup>(QStringLiteral("D"));
        diver->kind = GroupKind::diversification;
        d = theSchool().addStudentGroup(std::move(diver), diverCourse);
        // The feeders are named by ID, so A and B must exist before this line.
        d->feederGroupIds = {a->id, b->id};
    }

    // A common lecture has no topic and passes std::nullopt; the others pass the ID of a topic
    // made before. The load is given in sessions, and the finding's text counts each as one hour.
    void addTyped(const QString& name, DiverRole role, std::optional<qint64> topic, int sessions)
    {
        auto lecture = std::make_unique<CourseSimpleLecture>(name);
        lecture->diverRole = role;
        lecture->diverTopicId = topic;
        lecture->initialiseWeeklyLoad(sessions);
        diverCourse->addLecture(std::move(lecture));
    }

    // A reference cannot stand for "not found", so an unknown name throws, which GoogleTest
    // reports as a failure of the test. Group lectures without a course lecture are skipped, and
    // the first one with the name is taken.
    Session& sessionNamed(const StudentGroup& owner, const QString& lectureName, int n = 0)
    {
        for (GroupLecture* lecture : owner.getLectures()) {
            const CourseLecture* courseLecture = lecture->courseLecture();
            if (courseLecture && courseLecture->name() == lectureName)
                return sessionOf(*lecture, n);
        }
        throw std::runtime_error("no such lecture");
    }

    // Used for failure messages, so that a wrong count also prints what was found.
    QStringList titles(const std::vector<TimetableProblem>& found)
    {
        QStringList list;
        for (const TimetableProblem& problem : found)
            list.append(problem.title() + QStringLiteral(": ") + problem.description());
        return list;
    }

    Course* diverCourse = nullptr;
    qint64 sciences = 0;
    qint64 languages = 0;
    StudentGroup* a = nullptr;
    StudentGroup* b = nullptr;
    StudentGroup* d = nullptr;
};

TEST_F(DiversificationChecksTest, TopicsMissingARoleOrBalanceAndFeederlessGroupsAreReported)
{
    auto found = run("DiverConfigurationCheck", theSchool());
    ASSERT_EQ(found.size(), 2u) << titles(found).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(found[0].title(), QStringLiteral("Diversification hours unbalanced"));
    EXPECT_TRUE(found[0].description().startsWith(QStringLiteral("Topic Sciences: 5 h of main lectures vs 4 h")))
        << found[0].description().toStdString();
    EXPECT_EQ(found[1].title(), QStringLiteral("Diversification topic incomplete"));
    EXPECT_TRUE(found[1].description().contains(QStringLiteral("Languages")));
    for (const TimetableProblem& problem : found) {
        // Both findings are hints about the set-up: they have info severity and no specific
        // problem type, and they point at the course, with the topic named only in the text.
        EXPECT_EQ(problem.severity(), ProblemSeverity::info);
        EXPECT_EQ(problem.problemType(), ProblemType::none);
        EXPECT_EQ(problem.entityType(), QStringLiteral("course"));
        EXPECT_EQ(problem.entityId(), QString::number(diverCourse->id));
    }

    // Without feeders D adds a third finding after the two about topics, and this one points at
    // the group instead of the course.
    d->feederGroupIds.clear();
    found = run("DiverConfigurationCheck", theSchool());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].title(), QStringLiteral("Diversification group without feeder groups"));
    EXPECT_EQ(found[2].entityType(), QStringLiteral("group"));
    EXPECT_EQ(found[2].source(), d);
}

TEST_F(DiversificationChecksTest, AViolatedSlotIsNamedByItsDayAndTime)
{
    // With nothing placed, no slot can mix anything.
    EXPECT_TRUE(run("DiverMatrixViolationCheck", theSchool()).empty());
    // Maths is common and Arts is a substitute lecture of Sciences. Standing in the same slot in
    // two feeder groups, they violate the band.
    place(sessionNamed(*a, QStringLiteral("Maths")), 0, 3, SessionStatus::fixed);
    place(sessionNamed(*b, QStringLiteral("Arts")), 0, 3, SessionStatus::fixed);
    const auto found = run("DiverMatrixViolationCheck", theSchool());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[0].title(), QStringLiteral("Diversification band violated"));
    EXPECT_TRUE(
        found[0].description().contains(QStringLiteral("In the cluster of D, the slot on Monday at 11:00 mixes")))
        << found[0].description().toStdString();
    // The finding belongs to D, although the two sessions belong to its feeders A and B.
    EXPECT_EQ(found[0].entityType(), QStringLiteral("group"));
    EXPECT_EQ(found[0].entityId(), QString::number(d->id));
}

TEST_F(DiversificationChecksTest, LecturesTiedToTheSameDayMustMeetOnOne)
{
    // Physics goes from one session to two, so that both lectures can stand on two days.
    physics->setSessionsPerWeek(2);
    auto relation = LectureRelation::create(RelationKind::alwaysSameDay);
    // The relation names the course lectures, while the sessions placed below are those of the
    // group lectures of 1A.
    relation->lecture1ID = QString::number(maths->id);
    relation->lecture2ID = QString::number(physics->id);
    LectureRelation* tied = theSchool().addLectureRelation(std::move(relation));
    ASSERT_NE(tied, nullptr);

    // Nothing placed yet.
    EXPECT_TRUE(run("AlwaysSameDayRelationCheck", theSchool()).empty());
    // Maths stands on days 0 and 2 and Physics on days 1 and 3, so they share none. The relation
    // gives a single finding, attached to its first lecture.
    place(sessionOf(*mathsLecture, 0), 0, 1, SessionStatus::fixed);
    place(sessionOf(*mathsLecture, 1), 2, 1, SessionStatus::fixed);
    place(sessionOf(*physicsLecture, 0), 1, 1, SessionStatus::fixed);
    place(sessionOf(*physicsLecture, 1), 3, 1, SessionStatus::autolocated);
    auto found = run("AlwaysSameDayRelationCheck", theSchool());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Related lectures never share a day"));
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[0].problemType(), ProblemType::none);
    EXPECT_EQ(found[0].source(), maths);
    EXPECT_EQ(found[0].entityType(), QStringLiteral("course_lecture"));
    EXPECT_EQ(found[0].entityId(), QString::number(maths->id));
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("Maths")));
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("Physics")));

    // A free session does not hold its day.
    place(sessionOf(*physicsLecture, 1), 2, 3, SessionStatus::free);
    // Physics now stands on day 2 beside Maths, but as a free session, so the finding stays. The
    // next line changes only the status, and that clears it.
    EXPECT_EQ(run("AlwaysSameDayRelationCheck", theSchool()).size(), 1u);
    sessionOf(*physicsLecture, 1).setStatus(SessionStatus::fixed);
    EXPECT_TRUE(run("AlwaysSameDayRelationCheck", theSchool()).empty());

    // Back on day 3 the relation is broken again, so the empty results below come from the
    // relation itself: first it is switched off, then its second ID matches no lecture.
    place(sessionOf(*physicsLecture, 1), 3, 1, SessionStatus::fixed);
    tied->enabled = false;
    EXPECT_TRUE(run("AlwaysSameDayRelationCheck", theSchool()).empty());
    tied->enabled = true;
    tied->lecture2ID = QStringLiteral("999999");
    EXPECT_TRUE(run("AlwaysSameDayRelationCheck", theSchool()).empty());
}

}  // namespace
}  // namespace kt
