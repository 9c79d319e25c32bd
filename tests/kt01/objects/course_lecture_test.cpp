// A course lecture's weekly load, its split into sessions and how both reach the group lectures.
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/exceptions/validation_exception.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/sessions/session.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// Keeps the order in which the lecture lists its sessions, so a comparison with a split such as
// {2, 2} checks the order as well as the lengths.
std::vector<int> lengthsOf(const GroupLecture& lecture)
{
    std::vector<int> lengths;
    for (const Session* session : lecture.sessions())
        lengths.push_back(session->getLength());
    return lengths;
}

// Every test starts from one course with a lecture of 4 weekly sessions and two groups. The
// lecture is added before the groups, so each group gets its group lecture for Maths when it joins
// the course. The pointers are borrowed; nothing here deletes them.
class CourseLectureTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("First"));
        maths = addLecture(*course, QStringLiteral("Maths"), 4);
        groupA = addGroup(*course, QStringLiteral("1A"));
        groupB = addGroup(*course, QStringLiteral("1B"));
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* groupA = nullptr;
    StudentGroup* groupB = nullptr;
};

}  // namespace

TEST_F(CourseLectureTest, TheWeeklyLoadIsBoundedByTheWeek)
{
    // The standard week has 5 days of 8 slots.
    struct Case {
        int sessions;
        const char* error;
    };
    // Both values lie one step outside the allowed range of 0 to 40, so an off-by-one in either
    // bound shows up here.
    const Case cases[] = {
        {41, "Sessions per week (41) exceeds available slots (40)"},
        {-1, "Sessions per week must be at least 0, got: -1"},
    };
    for (const Case& c : cases) {
        try {
            maths->setSessionsPerWeek(c.sessions);
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "no error for " << c.sessions;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.error));
        }
        // A refused value must leave the load as SetUp made it; a setter that stored first and
        // checked afterwards would fail here.
        EXPECT_EQ(maths->sessionsPerWeek(), 4);
    }
    // The upper bound itself is allowed: 5 * 8 = 40. The new load is split into forty sessions of
    // one slot.
    maths->setSessionsPerWeek(40);
    EXPECT_EQ(maths->getDistribution(), std::vector<int>(40, 1));
}

TEST_F(CourseLectureTest, AKeptSumKeepsTheSplitAndNotifiesNobody)
{
    maths->updateDistribution({2, 2});
    int notified = 0;
    const auto token = maths->addListener([&] { ++notified; });
    // The split {2, 2} already sums to 4, so setting 4 has nothing to change: the split is not
    // reset to four ones and the listener stays silent.
    maths->setSessionsPerWeek(4);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(maths->getDistribution(), (std::vector<int>{2, 2}));
    // The listener holds a reference to the local counter, while the lecture belongs to the
    // fixture and outlives this function. It has to go before the counter does.
    maths->removeListener(token);

    // 3 differs from the split's sum of 4, so the old split cannot stay and is replaced by single
    // slots.
    maths->setSessionsPerWeek(3);
    EXPECT_EQ(maths->getDistribution(), (std::vector<int>{1, 1, 1}));
}

// A new split on the course lecture has to reach the group lectures of both groups, including
// sessions that were already placed and fixed. The test prepares such a session in 1A and then
// changes the split twice, first to fewer sessions and then to more.
TEST_F(CourseLectureTest, AChangedSplitFreesAndReshapesEveryGroupLecture)
{
    GroupLecture* lectureA = groupLectureOf(*groupA, maths->id);
    GroupLecture* lectureB = groupLectureOf(*groupB, maths->id);
    // This stops the test when the sessions are missing, because front() and last() below need a
    // list that is not empty.
    ASSERT_EQ(lengthsOf(*lectureA), (std::vector<int>{1, 1, 1, 1}));
    Session* placed = lectureA->sessions().front();
    placed->setLocation(1, 2);
    placed->setStatus(SessionStatus::fixed);
    // The id is copied as text before the split changes. Going from four sessions to two drops the
    // last one, and its id is then all that is needed to ask the school for it.
    const QString droppedId = lectureA->sessionIDs().last();

    maths->updateDistribution({2, 2});
    EXPECT_EQ(lengthsOf(*lectureA), (std::vector<int>{2, 2}));
    EXPECT_EQ(lengthsOf(*lectureB), (std::vector<int>{2, 2}));
    EXPECT_EQ(school->findSessionById(droppedId), nullptr);
    // The sessions are read afresh from the lecture rather than through the earlier pointer.
    // Neither the place (1, 2) nor the fixed status may survive, since a session of a new length
    // may no longer fit where it stood.
    for (const Session* session : lectureA->sessions()) {
        EXPECT_FALSE(session->isScheduled());
        EXPECT_EQ(session->getStatus(), SessionStatus::free);
    }

    // The split {2, 2} sums to 4, not 5, so it gives way to five ones and the group lecture grows
    // from two sessions to five.
    maths->setSessionsPerWeek(5);
    EXPECT_EQ(lengthsOf(*lectureB), std::vector<int>(5, 1));
    // The list of ids has to keep step with the session objects counted above.
    EXPECT_EQ(lectureB->sessionIDs().size(), 5);
}

TEST_F(CourseLectureTest, ValidationNamesAnEmptyOrMismatchedSplit)
{
    maths->setSessionsPerWeek(3);
    // updateDistribution takes a split whose sum, 2 + 2 = 4, does not match the 3 weekly sessions
    // and stores it unchanged. The mismatch is reported only when validateDistribution is called.
    maths->updateDistribution({2, 2});
    EXPECT_EQ(maths->getDistribution(), (std::vector<int>{2, 2}));
    try {
        maths->validateDistribution();
        ADD_FAILURE() << "no error";
    } catch (const ValidationException& error) {
        EXPECT_EQ(error.message(), "Distribution sum (4) must equal sessions per week (3)");
    }
    // 1 + 2 = 3 matches the weekly load again, so the same check passes.
    maths->updateDistribution({1, 2});
    EXPECT_NO_THROW(maths->validateDistribution());
}

TEST_F(CourseLectureTest, TheGroupLectureIdRegistryHealsItself)
{
    const QString idA = QString::number(groupLectureOf(*groupA, maths->id)->id);
    const QString idB = QString::number(groupLectureOf(*groupB, maths->id)->id);
    ASSERT_EQ(maths->groupLectureIDs(), QStringList({idA, idB}));

    struct Case {
        QStringList stored;
        // The number of group lectures the lookup returns, which can be smaller than the number of
        // ids in the list.
        std::size_t found;
        QStringList after;
    };
    // Matches no group lecture, so in the last case only idB is found although the list holds two
    // entries.
    const QString stray = QStringLiteral("x");
    const Case cases[] = {
        // A lost entry or an empty list is rebuilt from the school's group lectures.
        {{idA}, 2, {idA, idB}},
        {{}, 2, {idA, idB}},
        // A list as long as the rebuilt one stays as it is, stray entry and all.
        {{stray, idB}, 1, {stray, idB}},
    };
    for (const Case& c : cases) {
        maths->clearGroupLectureIDs();
        for (const QString& id : c.stored)
            maths->addGroupLectureID(id);
        // This call does the repair, so it has to come before the list is compared;
        // groupLectureIDs() only returns what is stored.
        EXPECT_EQ(maths->groupLectures().size(), c.found);
        EXPECT_EQ(maths->groupLectureIDs(), c.after);
    }
    EXPECT_TRUE(console.contains(QStringLiteral("Self-healing _groupLectureIDs - found 1/2 GroupLectures")));
}

TEST_F(CourseLectureTest, TheGroupLectureIdListKeepsItsOccurrencesAndLogsACount)
{
    // The list as a document holds it, with an id twice and a placeholder of a lecture in the
    // making twice: reading it back builds the index the additions and removals consult.
    Json record = maths->toJson();
    record["groupLectureIDs"] = Json::array({"7", "0", "8", "7", "0"});
    maths->restoreBaseFieldsFromJson(record);
    struct Step {
        bool add;
        const char* id;
        // The result expected from the call: false when an added id is already listed or a removed
        // one is not.
        bool changed;
        QStringList after;
    };
    // The steps work on one list, so each row starts from the previous row's result and their
    // order matters. An id listed twice has to be removed twice: "7" goes in the third and fourth
    // rows, is refused in the fifth and can be added again, at the end, in the sixth. The last row
    // must leave three ids after adding "0", as the log check below expects that line.
    const Step steps[] = {
        {true, "7", false, {"7", "0", "8", "7", "0"}},
        // The first occurrence goes, wherever the later ones stand.
        {false, "0", true, {"7", "8", "7", "0"}},
        {false, "7", true, {"8", "7", "0"}},
        {false, "7", true, {"8", "0"}},
        {false, "7", false, {"8", "0"}},
        {true, "7", true, {"8", "0", "7"}},
        {false, "0", true, {"8", "7"}},
        {true, "0", true, {"8", "7", "0"}},
    };
    for (const Step& step : steps) {
        const QString id = QString::fromLatin1(step.id);
        EXPECT_EQ(step.add ? maths->addGroupLectureID(id) : maths->removeGroupLectureID(id), step.changed)
            << (step.add ? "add " : "remove ") << step.id;
        EXPECT_EQ(maths->groupLectureIDs(), step.after) << (step.add ? "add " : "remove ") << step.id;
    }
    // A course of thousands of groups logs one short line per change, not the whole list.
    EXPECT_EQ(console.lines().last(),
        QStringLiteral("INFO: CourseLecture %1 (Maths)): Registered GroupLecture 0 "
                       "(total: 3)")
            .arg(maths->id));
    // Clearing has to empty the index along with the list. "8" was still listed, so an index left
    // behind would refuse it as a duplicate.
    maths->clearGroupLectureIDs();
    EXPECT_TRUE(maths->addGroupLectureID(QStringLiteral("8")));
}

TEST_F(CourseLectureTest, AGroupLectureIdListKeepsItsOccurrencesWhileGrowingLongAndShortAgain)
{
    // A short list is searched and a long one counted in a table: the answers stay the same as
    // the list grows past that length, by reading and by additions, and shrinks back below it.
    QStringList ids;
    for (int i = 1; i <= 20; ++i)
        ids.append(QString::number(100 + i));
    for (const bool byReading : {true, false}) {
        // Drops what the fixture registered before the first round, and the "105" that the first
        // round adds at its end before the second.
        maths->clearGroupLectureIDs();
        QStringList expected;
        if (byReading) {
            Json record = maths->toJson();
            // Reading takes the duplicate as it stands, giving 21 entries with "105" both in fifth
            // place and at the end. Additions could not build such a list, as they refuse an id
            // already present.
            record["groupLectureIDs"] = json::textArray(ids + QStringList{QStringLiteral("105")});
            maths->restoreBaseFieldsFromJson(record);
            expected = ids + QStringList{QStringLiteral("105")};
        } else {
            for (const QString& id : ids)
                EXPECT_TRUE(maths->addGroupLectureID(id)) << id.toStdString();
            expected = ids;
        }
        EXPECT_EQ(maths->groupLectureIDs(), expected);
        for (const QString& id : ids)
            EXPECT_FALSE(maths->addGroupLectureID(id)) << id.toStdString();
        // Down to a short list: every id goes once, then "105" (twice when read) goes no more.
        for (const QString& id : ids) {
            EXPECT_TRUE(maths->removeGroupLectureID(id)) << id.toStdString();
            // removeOne takes out the first match only, which is the behaviour expected of the
            // lecture, so this list serves as the model to compare with.
            expected.removeOne(id);
            EXPECT_EQ(maths->groupLectureIDs(), expected);
        }
        // After a reading the second "105" is still there and can be removed once more; after
        // additions the list is already empty.
        EXPECT_EQ(maths->removeGroupLectureID(QStringLiteral("105")), byReading);
        EXPECT_TRUE(maths->groupLectureIDs().isEmpty());
        EXPECT_FALSE(maths->removeGroupLectureID(QStringLiteral("105")));
        EXPECT_TRUE(maths->addGroupLectureID(QStringLiteral("105")));
    }
}

TEST_F(CourseLectureTest, NamesAliasesAndColoursReachTheGroupLectures)
{
    maths->setName(QStringLiteral("Algebra"));
    maths->setAlias(QStringLiteral("ALG"));
    for (StudentGroup* group : {groupA, groupB}) {
        EXPECT_EQ(groupLectureOf(*group, maths->id)->name(), "Algebra");
        EXPECT_EQ(groupLectureOf(*group, maths->id)->getAlias(), "ALG");
    }
    int sessionNotes = 0;
    Session* session = groupLectureOf(*groupA, maths->id)->sessions().front();
    const auto token = session->addListener([&] { ++sessionNotes; });
    maths->setColor(KTColor::fromHex(QStringLiteral("#112233")));
    // One change of colour on the course lecture reaches the session's listeners exactly once, not
    // once for each level it passes through.
    EXPECT_EQ(sessionNotes, 1);
    EXPECT_EQ(groupLectureOf(*groupA, maths->id)->getColor(), "#112233");
    session->removeListener(token);
}

TEST_F(CourseLectureTest, RelationsAreListedOnce)
{
    // A plain object with an id is enough, because the lecture lists relations by id alone. The
    // second addition finds "7" and leaves the list as it is, so one deletion empties it.
    KTObject relation(QStringLiteral("Before"));
    relation.id = 7;
    maths->addRelation(relation);
    maths->addRelation(relation);
    EXPECT_EQ(maths->relationIDs, QStringList({"7"}));
    maths->deleteRelation(relation);
    EXPECT_TRUE(maths->relationIDs.isEmpty());
}

TEST_F(CourseLectureTest, RelationsAreFoundThroughTheSchoolByTheirIds)
{
    std::vector<LectureRelation*> held;
    for (const RelationKind kind : {RelationKind::neverSameDay, RelationKind::alwaysBefore}) {
        auto relation = LectureRelation::create(kind);
        relation->lecture1ID = QString::number(maths->id);
        relation->lecture2ID = QString::number(maths->id + 100 + static_cast<int>(kind));
        held.push_back(school->addLectureRelation(std::move(relation)));
    }
    // The ids are set directly to control their order. The result follows this list and not the
    // order in which the school received the relations, and "999", which names no relation, is
    // skipped.
    maths->relationIDs = {QString::number(held[1]->id), QStringLiteral("999"), QString::number(held[0]->id)};
    EXPECT_EQ(maths->getRelations(), (std::vector<LectureRelation*>{held[1], held[0]}));
}

TEST_F(CourseLectureTest, RelationsNeedACourseAndItsSchool)
{
    CourseSimpleLecture loose(QStringLiteral("Loose"));
    loose.id = 41;
    loose.relationIDs = {QStringLiteral("1")};
    Course orphan(QStringLiteral("Orphan"));
    CourseSimpleLecture unschooled(QStringLiteral("Unschooled"));
    unschooled.id = 42;
    // The course is declared before the lecture that points to it and is therefore destroyed after
    // it.
    unschooled.setCourse(&orphan);
    const struct {
        const CourseLecture& lecture;
        const char* warning;
    } cases[] = {
        {loose, "WARNING: CourseLecture 41: Cannot access relations - course reference is null"},
        {unschooled, "WARNING: CourseLecture 42: Cannot access relations - course.school reference is null"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the comparison proves one call logs exactly one line.
        console.clear();
        EXPECT_TRUE(c.lecture.getRelations().empty());
        EXPECT_EQ(console.lines(), QStringList{QString::fromUtf8(c.warning)});
    }
}

TEST_F(CourseLectureTest, SubLecturesDrawLectureIdsAndReachEveryGroup)
{
    auto multi = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
    // addLecture returns the base type, or null when it refuses. The cast keeps a null as null, so
    // the assertion below catches a refusal.
    auto* languages = static_cast<CourseMultiLecture*>(course->addLecture(std::move(multi)));
    ASSERT_NE(languages, nullptr);
    CourseSubLecture* french = languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
    CourseSubLecture* german = languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
    EXPECT_NE(french->id, 0);
    EXPECT_NE(german->id, french->id);

    // The cast also checks that the group built a multi lecture for this one and not a simple one.
    auto* groupMulti = dynamic_cast<GroupMultiLecture*>(groupLectureOf(*groupA, languages->id));
    ASSERT_NE(groupMulti, nullptr);
    const std::vector<GroupSubLecture*> options = groupMulti->subLectures();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_NE(options[0]->id, 0);
    EXPECT_NE(options[0]->id, options[1]->id);
    EXPECT_EQ(options[0]->getCourseSubLecture(), french);

    german->storeNameQuietly(QStringLiteral("Deutsch"));
    // Passes the new name on to the groups' options. These are ordered by name, so "Deutsch" now
    // comes before "French", although French was added first.
    languages->updateSubLecture(*german);
    EXPECT_EQ(kt::test::namesOf(groupMulti->subLectures()), QStringList({"Deutsch", "French"}));
    languages->deleteSubLecture(*french);
    EXPECT_EQ(kt::test::namesOf(groupMulti->subLectures()), QStringList({"Deutsch"}));

    Course detached(QStringLiteral("Detached"));
    CourseMultiLecture loose(QStringLiteral("Loose"));
    loose.setCourse(&detached);
    // Without a school there is nowhere to draw an id from: the sub-lecture is still added, but
    // keeps id 0 and a message is logged.
    EXPECT_EQ(loose.addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("Latin")))->id, 0);
    EXPECT_TRUE(console.contains(QStringLiteral("CourseSubLecture \"Latin\" added without School reference")));
}
