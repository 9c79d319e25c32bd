/*
 * Checks the counters that hand out ids, one for each kind, in a generator shared by the whole
 * program. Ids are drawn by getters, registered when they come from elsewhere, or raised from
 * saved JSON, and in none of these ways does a counter go down. A ThreadScope swaps in fresh
 * counters for its own thread until it ends. The fixture resets the shared instance before each
 * test, so the expected numbers can start at 1.
 */
#include <thread>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/id_generator.h"

using kt::IDGenerator;
using kt::IdKind;
using kt::Json;

namespace {
// Every test starts from fresh counters: the instance is shared by the whole test program.
class IDGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { ids.resetForTests(); }
    IDGenerator& ids = IDGenerator::instance();
};
}  // namespace

TEST_F(IDGeneratorTest, IsOneInstanceWhoseFreshCountersAllWriteOne)
{
    EXPECT_EQ(&IDGenerator::instance(), &ids);
    // Compares the dumped text, so the order of the keys is fixed along with their names and
    // values.
    EXPECT_EQ(ids.toJson().dump(),
        R"({"nextSessionId":1,"nextLectureId":1,"nextProfessorId":1,"nextCourseId":1,"nextRoomId":1,)"
        R"("nextStudentGroupId":1,"nextMeetingId":1,"nextTimeCollectionId":1,"nextRoomCategoryId":1,)"
        R"("nextStandById":1,"nextProfileId":1,"nextGroupLectureId":1,"nextSubLectureId":1})");
}

TEST_F(IDGeneratorTest, EachGetterDrawsFromItsOwnCounter)
{
    // Pairs each getter with the counter it should move; lambdas without captures convert to plain
    // function pointers.
    const struct {
        qint64 (*draw)(IDGenerator&);
        IdKind kind;
    } getters[] = {
        {[](IDGenerator& g) { return g.getNextSessionId(); }, IdKind::session},
        {[](IDGenerator& g) { return g.getNextLectureId(); }, IdKind::lecture},
        {[](IDGenerator& g) { return g.getNextProfessorId(); }, IdKind::professor},
        {[](IDGenerator& g) { return g.getNextCourseId(); }, IdKind::course},
        {[](IDGenerator& g) { return g.getNextRoomId(); }, IdKind::room},
        {[](IDGenerator& g) { return g.getNextStudentGroupId(); }, IdKind::studentGroup},
        {[](IDGenerator& g) { return g.getNextMeetingId(); }, IdKind::meeting},
        {[](IDGenerator& g) { return g.getNextTimeCollectionId(); }, IdKind::timeCollection},
        {[](IDGenerator& g) { return g.getNextStandById(); }, IdKind::standBy},
        {[](IDGenerator& g) { return g.getNextProfileId(); }, IdKind::profile},
        {[](IDGenerator& g) { return g.getNextGroupLectureId(); }, IdKind::groupLecture},
        {[](IDGenerator& g) { return g.getNextSubLectureId(); }, IdKind::subLecture},
    };
    // The i-th getter is drawn i+1 times, so a getter wired to the wrong counter shows.
    for (std::size_t i = 0; i < std::size(getters); ++i) {
        // The third getter, at i = 2, must give 1, 2 and 3, which leaves its counter at 4, the i +
        // 2 checked below.
        for (std::size_t n = 1; n <= i + 1; ++n)
            EXPECT_EQ(getters[i].draw(ids), qint64(n)) << IDGenerator::jsonKey(getters[i].kind);
    }
    // A separate loop, so the counters are read only after all draws, and a late getter that moves
    // an earlier counter is caught.
    for (std::size_t i = 0; i < std::size(getters); ++i)
        EXPECT_EQ(ids.toJson()[IDGenerator::jsonKey(getters[i].kind)], qint64(i + 2));
    // No getter in the table draws from this kind, so it must still be untouched.
    EXPECT_EQ(ids.peek(IdKind::roomCategory), 1);
}

TEST_F(IDGeneratorTest, ProfessorAndLectureProfilesShareOneCounter)
{
    const qint64 professorProfile = ids.getNextProfileId();
    const qint64 lectureProfile = ids.getNextProfileId();
    EXPECT_EQ(lectureProfile, professorProfile + 1);
}

TEST_F(IDGeneratorTest, RegisterIdFollowsTheAssignmentRule)
{
    // Registering 0 asks for a new id, so the four calls give 1 to 4 and leave the counter at 5.
    for (qint64 id = 1; id <= 4; ++id)
        EXPECT_EQ(ids.registerId(IdKind::professor, 0), id);
    // Above the counter: the id is kept and the counter jumps to 11.
    EXPECT_EQ(ids.registerId(IdKind::professor, 10), 10);
    EXPECT_EQ(ids.registerId(IdKind::professor, 7), 7);  // below the counter: kept, counter unchanged
    EXPECT_EQ(ids.registerId(IdKind::professor, -10), -10);  // reserved ids leave the counter alone
    EXPECT_EQ(ids.registerId(IdKind::professor, 11), 11);  // equal to the counter moves it
    EXPECT_EQ(ids.getNextProfessorId(), 12);
    EXPECT_EQ(ids.peek(IdKind::room), 1);
}

TEST_F(IDGeneratorTest, LoadFromJsonNeverLowersACounter)
{
    for (int i = 0; i < 8; ++i)
        ids.getNextCourseId();  // course counter now 9

    // 40 raises the room counter, 5 is below the course counter's 9 and is ignored, and the null
    // and the unknown key are passed over without an error.
    ids.loadFromJson(Json::parse(R"({"nextRoomId":40,"nextCourseId":5,"nextMeetingId":null,"other":"x"})"));

    EXPECT_EQ(ids.peek(IdKind::room), 40);
    EXPECT_EQ(ids.peek(IdKind::course), 9);
    EXPECT_EQ(ids.peek(IdKind::meeting), 1);
    EXPECT_EQ(ids.toJson()["nextSessionId"], 1);
}

TEST_F(IDGeneratorTest, LoadFromJsonRejectsNonIntegersAfterApplyingEarlierKeys)
{
    // Keys take effect one by one and nothing is rolled back: the session counter keeps its 5
    // although the professor key then throws. Both a number in quotes and a fraction are refused.
    for (const char* bad :
        {R"({"nextSessionId":5,"nextProfessorId":"7"})", R"({"nextSessionId":5,"nextProfessorId":7.5})"}) {
        SCOPED_TRACE(bad);
        // Without this the 5 from the first round would still be there and the second would prove
        // nothing.
        ids.resetForTests();
        EXPECT_THROW(ids.loadFromJson(Json::parse(bad)), kt::TypeError);
        EXPECT_EQ(ids.peek(IdKind::session), 5);
        EXPECT_EQ(ids.peek(IdKind::professor), 1);
    }
}

TEST_F(IDGeneratorTest, AThreadScopeDrawsFromCountersOfItsOwnOnItsThreadOnly)
{
    ids.registerId(IdKind::professor, 40);  // the program's counter now 41
    {
        const IDGenerator::ThreadScope outer;
        EXPECT_NE(&IDGenerator::instance(), &ids);
        EXPECT_EQ(IDGenerator::instance().getNextProfessorId(), 1);
        // Moves the outer scope's counter to 501, a value that neither the inner scope nor the
        // program's counters hold, so the check after the inner scope shows whose counters came
        // back.
        IDGenerator::instance().registerId(IdKind::room, 500);
        {
            const IDGenerator::ThreadScope inner;
            EXPECT_EQ(IDGenerator::instance().peek(IdKind::room), 1);
        }
        // The inner scope's end gives back the outer one's counters, not the program's.
        EXPECT_EQ(IDGenerator::instance().peek(IdKind::room), 501);
        // Another thread keeps drawing from the program's counters meanwhile.
        qint64 drawnElsewhere = 0;
        // Joined at once, so the result can be read on the next line without a race.
        std::thread([&] { drawnElsewhere = IDGenerator::instance().getNextProfessorId(); }).join();
        EXPECT_EQ(drawnElsewhere, 41);
    }
    EXPECT_EQ(&IDGenerator::instance(), &ids);
    // Only the other thread drew from the program's counter, taking 41; the ids drawn inside the
    // scope left no mark.
    EXPECT_EQ(ids.peek(IdKind::professor), 42);
    EXPECT_EQ(ids.peek(IdKind::room), 1);
}
