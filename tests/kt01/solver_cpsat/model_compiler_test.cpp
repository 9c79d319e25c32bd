/*
 * Compiles small schools into CP-SAT models and checks the result from two sides: the shape of the
 * protobuf (variable names, clauses, at-most-one sets, objective, hint) and its meaning. The
 * meaning is read either by following two-literal implications between candidate variables or by
 * forcing literals and running the real solver. A typical test shrinks the week, adds lectures,
 * profiles or relations through the fixture, compiles, and finds the compiled form of a session by
 * its id. Candidates run by day and then by slot, so with one slot a day the candidate index is
 * also the day, which many expected values rely on. A compiled model is a snapshot, so any later
 * change to the school needs another compile.
 */
#include "kt01/solver_cpsat/model_compiler.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "../objects/school_fixture.h"
#include "candidate_slot_printer.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"
#include "kt01/time/time_test_support.h"
#include "support/school_generator.h"
#include "wait_for_task.h"

namespace kt {

namespace {

using Clause = std::vector<int>;

// The literal of the model that holds exactly when `literal` does not: CP-SAT writes the
// negation of variable v as -v - 1.
int negated(int literal)
{
    // Applying it twice gives the literal back: 0 becomes -1, and -1 becomes 0. A literal is thus
    // negative exactly when it is a negation, which the sign tests in this file use.
    return -literal - 1;
}

// A name's position in the list is its variable's index, so indexOf on the result gives a literal
// that can be forced, and a negative result means there is no such variable.
QStringList variableNames(const cpsat::CpModelProto& proto)
{
    QStringList names;
    for (const cpsat::IntegerVariableProto& variable : proto.variables())
        names.append(QString::fromStdString(variable.name()));
    return names;
}

std::vector<Clause> boolOrs(const cpsat::CpModelProto& proto)
{
    std::vector<Clause> clauses;
    for (const cpsat::ConstraintProto& constraint : proto.constraints()) {
        if (constraint.has_bool_or())
            clauses.emplace_back(constraint.bool_or().literals().begin(), constraint.bool_or().literals().end());
    }
    return clauses;
}

std::vector<Clause> atMostOnes(const cpsat::CpModelProto& proto)
{
    std::vector<Clause> sets;
    for (const cpsat::ConstraintProto& constraint : proto.constraints()) {
        if (constraint.has_at_most_one())
            sets.emplace_back(constraint.at_most_one().literals().begin(), constraint.at_most_one().literals().end());
    }
    return sets;
}

// The constraints that forbid pairs of placements: not-both clauses and at-most-one sets.
std::size_t pairRuleCount(const cpsat::CpModelProto& proto)
{
    std::size_t count = atMostOnes(proto).size();
    // Two negative literals, as in {-1, -6}, say that variables 0 and 5 cannot both be true. A
    // clause of mixed sign links a candidate to a helper variable and is not counted.
    for (const Clause& clause : boolOrs(proto))
        count += clause.size() == 2 && clause[0] < 0 && clause[1] < 0 ? 1 : 0;
    return count;
}

// What each literal forces by the two-literal clauses and the at-most-one sets alone: (not p or
// q) makes p force q, and a set makes each member force the others false.
std::map<int, std::vector<int>> implications(const cpsat::CpModelProto& proto)
{
    std::map<int, std::vector<int>> forces;
    for (const Clause& clause : boolOrs(proto)) {
        // A longer clause is skipped because one false literal in it still leaves a choice among
        // the others, so it forces nothing by itself.
        if (clause.size() != 2)
            continue;
        // Each clause is stored in both directions. For {-1, 5}, literal 0 forces 5, and literal
        // -6 (variable 5 false) forces -1 (variable 0 false).
        forces[negated(clause[0])].push_back(clause[1]);
        forces[negated(clause[1])].push_back(clause[0]);
    }
    for (const Clause& set : atMostOnes(proto)) {
        // The set {0, 1, 2} makes 0 force -2 and -3, and likewise for the other two members. The
        // reverse direction adds nothing, since a false member says nothing about the rest.
        for (const int member : set) {
            for (const int other : set) {
                if (other != member)
                    forces[member].push_back(negated(other));
            }
        }
    }
    return forces;
}

// The candidate pairs (i, j) of a and b that the model forbids together: a's literal forces b's
// false through not-both clauses, at-most-one sets and auxiliary variables of the compiler (a
// literal that forces "lecture A holds the day", which excludes b's literal).
std::set<std::pair<int, int>> forbiddenPairs(
    const CompiledModel& model, const CompiledSession& a, const CompiledSession& b)
{
    // Walks the implications from each literal of a until nothing new is reached. Linear
    // constraints, exactly-one constraints and longer clauses take no part, so a pair missing from
    // the result is not proof that the whole model allows it; tests that need that ask the solver
    // through statusWith.
    const std::map<int, std::vector<int>> forces = implications(model.proto());
    std::set<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < a.vars.size(); ++i) {
        // The start literal counts as reached, and a literal is queued only on its first
        // insertion. Implications often lead back to where they came from, so without this the
        // loop would not end.
        std::set<int> reached{a.vars[i]};
        std::vector<int> open{a.vars[i]};
        while (!open.empty()) {
            const int literal = open.back();
            open.pop_back();
            const auto found = forces.find(literal);
            if (found == forces.end())
                continue;
            for (const int next : found->second) {
                if (reached.insert(next).second)
                    open.push_back(next);
            }
        }
        for (std::size_t j = 0; j < b.vars.size(); ++j) {
            // The pair is the two positions in the candidate lists, not the variable numbers, so
            // callers can compute expected pairs from days and slots.
            if (reached.contains(negated(b.vars[j])))
                pairs.emplace(static_cast<int>(i), static_cast<int>(j));
        }
    }
    return pairs;
}

// The status of the model with the literals forced true, solved by the real shim.
QString statusWith(const CompiledModel& model, const std::vector<int>& forced)
{
    // Works on a copy, so that one compiled model can be asked several questions without an
    // earlier question's forced literals staying in it.
    cpsat::CpModelProto proto = model.proto();
    // A clause of one literal can be met only by making that literal true. A negated literal works
    // the same way and forces its variable false.
    for (const int literal : forced)
        proto.add_constraints()->mutable_bool_or()->add_literals(literal);
    // The buffer has exactly the serialised size and is overwritten whole, so its contents need no
    // initial value.
    QByteArray bytes(static_cast<qsizetype>(proto.ByteSizeLong()), Qt::Uninitialized);
    proto.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
    // For a model without an objective the solver reports OPTIMAL once it has a solution, so the
    // tests read OPTIMAL as "this can be met" and INFEASIBLE as "it cannot". The time limit is 30
    // seconds, far more than these small models should take.
    FfiCpSatExecutor executor{QStringLiteral(KT_KTSOLVER)};
    return test::waitForTask(executor.solve(bytes, [] { return false; }, 30.0, {})).status;
}

// Base of the fixtures below. It gives each test one course with one group, plus helpers that add
// lectures and find a session in a compiled model. Tests mostly put further lectures in groups of
// their own, so that a clash can be traced to the one thing the lectures share, such as a teacher.
class ModelCompilerTest : public test::SchoolTest {
protected:
    // Some tests put a new School in place and call this again by hand, so it must build
    // everything from the current school and leave no pointer aimed at the previous one.
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Year 1"));
        group = addGroup(*course, QStringLiteral("1A"));
    }

    TimeCollection& week() { return *school->getTimeCollection(); }

    // A group in a course of its own, so that the lectures added to it reach no other group.
    StudentGroup* newGroup(const QString& name) { return addGroup(*addCourse(name + QStringLiteral(" course")), name); }

    // Every day of the master grid keeps its first `slots` slots.
    void shrinkWeek(int slotCount)
    {
        // Sets the count outright, so despite its name it also lengthens a week that was cut
        // earlier; one relation test goes from one slot a day back to eight.
        for (int day = 0; day < week().getDays(); ++day)
            week().setNumSlots(day, slotCount);
    }

    // Adds the lecture to the target's course and then looks up the group lecture that the target
    // holds for it. The teacher is attached to the group lecture, not to the course lecture. When
    // the lookup finds nothing, a test failure is recorded and null is returned.
    GroupLecture* lectureIn(StudentGroup& target, const QString& name, int sessions, Professor* teacher = nullptr)
    {
        Course* owner = target.getCourse();
        CourseLecture* lecture = addLecture(*owner, name, sessions);
        GroupLecture* groupLecture = groupLectureOf(target, lecture->id);
        EXPECT_NE(groupLecture, nullptr);
        if (teacher && groupLecture)
            groupLecture->addProfessorID(QString::number(teacher->id));
        return groupLecture;
    }

    // Returns a reference into the model, so the model must be kept in a variable for as long as
    // the result is used. Compiled sessions carry their id as text, hence the conversion. A
    // session that was fixed, and so has no compiled form, ends in the failure branch.
    static const CompiledSession& compiledOf(const CompiledModel& model, const Session* session)
    {
        for (const CompiledSession& compiled : model.sessions) {
            if (compiled.id == QString::number(session->id))
                return compiled;
        }
        ADD_FAILURE() << "session " << session->id << " not compiled";
        return model.sessions.front();
    }

    Course* course = nullptr;
    StudentGroup* group = nullptr;
};

// ---- Variables and their order ----

TEST_F(ModelCompilerTest, VariablesAreNamedInCreationOrderWithNotPlacedLast)
{
    // One slot on each of five days gives every session five candidates, which keeps the expected
    // variable numbers small.
    shrinkWeek(1);
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 2);
    const QString a = QString::number(maths->sessions()[0]->id);
    const QString b = QString::number(maths->sessions()[1]->id);

    const CompiledModel normal = ModelCompiler(false).compile(*school);
    EXPECT_EQ(normal.proto().name(), "kestrune-timetable");
    QStringList expected;
    for (const QString& id : {a, b}) {
        for (int j = 0; j < 5; ++j)
            expected.append(QStringLiteral("s%1_c%2").arg(id).arg(j));
    }
    // Compares the leading names and leaves room for helper variables after the sessions' own.
    EXPECT_EQ(variableNames(normal.proto()).mid(0, 10), expected);
    EXPECT_FALSE(normal.proto().has_objective());

    const CompiledModel best = ModelCompiler(true).compile(*school);
    // With the extra variables, the first session takes indices 0 to 4 and its "_np" 5, the second
    // takes 6 to 10 and its "_np" 11. Those are the numbers checked in the constraint and the
    // objective below. The insertion comes before the append so that both names land in these
    // places.
    expected.insert(5, QStringLiteral("s%1_np").arg(a));
    expected.append(QStringLiteral("s%1_np").arg(b));
    EXPECT_EQ(variableNames(best.proto()).mid(0, 12), expected);
    // The exactly-one of each session ends with its "_np" variable.
    const cpsat::ConstraintProto& first = best.proto().constraints(0);
    ASSERT_TRUE(first.has_exactly_one());
    EXPECT_EQ(first.exactly_one().literals_size(), 6);
    EXPECT_EQ(first.exactly_one().literals(5), 5);
    // The not-placed terms come first in the objective, at 1,000,000 each.
    ASSERT_GE(best.proto().objective().vars_size(), 2);
    EXPECT_EQ(best.proto().objective().vars(0), 5);
    EXPECT_EQ(best.proto().objective().vars(1), 11);
    EXPECT_EQ(best.proto().objective().coeffs(0), 1'000'000);
    EXPECT_EQ(best.proto().objective().coeffs(1), 1'000'000);
}

TEST_F(ModelCompilerTest, ProfileIndicatorsAreNamedAfterTheirOwner)
{
    // Each rule switched on here brings its own family of helper variables, and their names are
    // what the test looks for. The second slot of the day is needed for the names ending in k1.
    shrinkWeek(2);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 2, teacher);
    ProfessorProfile* teacherProfile =
        school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
    teacherProfile->setFreeDays(1);
    teacherProfile->setMaxGaps(1);
    teacherProfile->balancedDays = true;
    teacher->setProfileID(QString::number(teacherProfile->id));
    LectureProfile* lectureProfile = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("L")));
    lectureProfile->maxConsecutiveDaysItem().setValue(2);
    maths->setLectureProfile(lectureProfile);

    const CompiledModel model = ModelCompiler().compile(*school);
    const QStringList names = variableNames(model.proto());
    const QString p = QString::number(teacher->id);
    const QString gl = QString::number(maths->id);
    for (int day = 0; day < 5; ++day) {
        EXPECT_TRUE(names.contains(QStringLiteral("p%1u_d%2").arg(p).arg(day))) << day;
        EXPECT_TRUE(names.contains(QStringLiteral("gl%1c_d%2").arg(gl).arg(day))) << day;
        EXPECT_TRUE(names.contains(QStringLiteral("p%1b_d%2k1").arg(p).arg(day))) << day;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("p%1_peak").arg(p)));
    // Professor profiles come before lecture profiles, adjacency last.
    EXPECT_LT(names.indexOf(QStringLiteral("p%1u_d0").arg(p)), names.indexOf(QStringLiteral("gl%1c_d0").arg(gl)));
    // indexOf gives -1 for a missing name, which would also count as "before". The contains checks
    // above rule that out for the names on the left of these comparisons.
    EXPECT_LT(names.indexOf(QStringLiteral("gl%1c_d0").arg(gl)), names.indexOf(QStringLiteral("p%1b_d0k0").arg(p)));
    EXPECT_EQ(names.last(), QStringLiteral("p%1_peak").arg(p));
}

// ---- Sessions, occupancy and candidates ----

// A caller on the event loop gives the loop a turn between two steps, so no step may be long;
// and the same school compiles to the same model, byte for byte.
TEST_F(ModelCompilerTest, StepsAreShortAndTheModelRepeatsItself)
{
    // The generated school replaces the fixture's, so course and group belong to the one that is
    // gone and are not used in this test.
    school = std::make_unique<School>(QStringLiteral("Generated"));
    const int sessions = test::buildGeneratedSchool(*school);
    CompiledModel stepped;
    ModelCompiler compiler;
    int steps = 0;
    long long total = 0;
    long long longest = 0;
    // Each step yields the amount of work it did, and the model is filled through the reference
    // meanwhile. It is complete only when the loop has run to its end.
    for (const long long units : compiler.compileSteps(*school, stepped)) {
        ++steps;
        total += units;
        longest = std::max(longest, units);
    }
    EXPECT_EQ(stepped.sessions.size(), static_cast<std::size_t>(sessions));
    EXPECT_GT(steps, sessions);
    // The school has to be big enough to fill more than two turns, otherwise the bound on the
    // longest step would show little. No single step may use half a turn.
    EXPECT_GT(total, 2 * ModelCompiler::kUnitsPerTurn);
    EXPECT_LT(longest, ModelCompiler::kUnitsPerTurn / 2);
    // A new compiler run in one go must match the stepped run, so neither the stepping nor state
    // kept between runs may affect the order of variables and constraints.
    EXPECT_EQ(ModelCompiler().compile(*school).proto().SerializeAsString(), stepped.proto().SerializeAsString());
}

TEST_F(ModelCompilerTest, SchoolWithoutOpenLectureSessionsCompilesToAnEmptyModel)
{
    // The fixture's course and group are there but hold no lecture, so there is nothing to place.
    const CompiledModel model = ModelCompiler().compile(*school);
    EXPECT_TRUE(model.sessions.empty());
    EXPECT_EQ(model.proto().variables_size(), 0);
}

TEST_F(ModelCompilerTest, FixedSessionBlocksItsTeacherOnlyWhereSpansOverlap)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    GroupLecture* fixed = lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    // 09:00-10:00 on day 0.
    test::place(*fixed->sessions().front(), 0, 1, SessionStatus::fixed);
    // The open lecture is in another group, so the teacher is the only link to the fixed one.
    GroupLecture* open = lectureIn(*other, QStringLiteral("Art"), 1, teacher);

    // The fixed session gets no variables and acts only through the places it takes away. Forty
    // slots less the one at 540 leave 39 candidates.
    const CompiledModel model = ModelCompiler().compile(*school);
    ASSERT_EQ(model.sessions.size(), 1u);
    const CompiledSession& session = compiledOf(model, open->sessions().front());
    std::vector<int> dayZeroStarts;
    for (const CandidateSlot& candidate : session.candidates) {
        if (candidate.day == 0)
            dayZeroStarts.push_back(candidate.startMinute);
    }
    // 08:00-09:00 and 10:00-11:00 only touch the fixed span: they stay.
    EXPECT_EQ(dayZeroStarts, (std::vector<int>{480, 600, 660, 720, 780, 840, 900}));
    EXPECT_EQ(session.candidates.size(), 39u);
}

TEST_F(ModelCompilerTest, LockedLunchKeepsItsGroupBusy)
{
    // Slot 4 of the master grid runs from 720 to 780 minutes, that is 12:00 to 13:00. The slot is
    // marked first because the lunch sessions are then created from the marks.
    for (int day = 0; day < week().getDays(); ++day)
        week().setSlotType(day, 4, TimeCollection::kLunchSlot);
    school->applyLunchBreakConstraints();
    // The session runs on a grid of its own whose 11:30-12:30 class slot overlaps the group's
    // locked lunch (12:00-13:00 on the master grid): only 10:00-11:00 stays.
    Json gridJson = test::collectionJson(std::vector<test::DaySpec>(5, test::DaySpec{{600, 60}, {690, 60}}));
    gridJson["id"] = 77;
    const auto grid = TimeCollection::fromJson(gridJson);
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1);
    Session* session = maths->sessions().front();
    // The session is given a plain pointer, so grid has to live until the compile below is done.
    session->setTimeCollection(grid.get());

    // A precondition: five placed and locked lunches must exist, one a day, or the missing 11:30
    // candidates would have no explanation.
    int lunches = 0;
    for (GroupLecture* lecture : group->getLectures()) {
        for (Session* lunch : lecture->isLective() ? std::vector<Session*>{} : lecture->sessions()) {
            EXPECT_EQ(lunch->getStatus(), SessionStatus::locked);
            lunches += lunch->isScheduled() ? 1 : 0;
        }
    }
    ASSERT_EQ(lunches, 5);

    const CompiledModel model = ModelCompiler().compile(*school);
    ASSERT_EQ(model.sessions.size(), 1u);
    // The second grid slot runs from 690 to 750 and overlaps lunch from 720 on, although the slot
    // indices of the two grids have nothing in common. Occupancy must therefore compare minutes
    // and not slot numbers.
    for (const CandidateSlot& candidate : compiledOf(model, session).candidates)
        EXPECT_EQ(candidate.startMinute, 600) << candidate.toString().toStdString();
    EXPECT_EQ(compiledOf(model, session).candidates.size(), 5u);
}

TEST_F(ModelCompilerTest, MeetingBlocksItsParticipantsButNotRoomsOrGroups)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    Room* room = addRoom(QStringLiteral("R1"));
    GroupLecture* taught = lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    // This lecture shares just the room with the meeting and keeps the slot; the one above shares
    // just the teacher and loses it.
    GroupLecture* roomOnly = lectureIn(*other, QStringLiteral("Art"), 1);
    roomOnly->addRoomID(QString::number(room->id));

    auto created = std::make_unique<Meeting>(QStringLiteral("Staff"));
    Meeting* meeting = school->addMeeting(std::move(created));
    ASSERT_NE(meeting, nullptr);
    meeting->addProfessor(*teacher);
    meeting->assignRoom(*room);
    Session* meetingSession = school->addSession(std::make_unique<MeetingSession>());
    // The meeting and its session are linked in both directions by hand: the meeting lists the
    // session's id, and the session points to the meeting.
    meeting->sessionIDs = {QString::number(meetingSession->id)};
    meetingSession->setLecture(meeting);
    meetingSession->setLocation(1, 2);  // day 1, 10:00-11:00
    meetingSession->setStatus(SessionStatus::free);  // its status plays no part

    const CompiledModel model = ModelCompiler().compile(*school);
    const CandidateSlot meetingSpan{1, 2, 600, 660};
    const auto hasSpan = [&](const CompiledSession& session) {
        return std::find(session.candidates.begin(), session.candidates.end(), meetingSpan) != session.candidates.end();
    };
    EXPECT_FALSE(hasSpan(compiledOf(model, taught->sessions().front())));
    EXPECT_TRUE(hasSpan(compiledOf(model, roomOnly->sessions().front())));
}

TEST_F(ModelCompilerTest, DoubleMeetingBlocksItsParticipantsInBothSlots)
{
    // Validation counts a placed meeting session busy for all its slots; a candidate in its
    // second slot was kept and a complete timetable then broke the teacher's time.
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    GroupLecture* taught = lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    Meeting* meeting = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Lyceum")));
    ASSERT_NE(meeting, nullptr);
    meeting->addProfessor(*teacher);
    Session* meetingSession = school->addSession(std::make_unique<MeetingSession>());
    meeting->sessionIDs = {QString::number(meetingSession->id)};
    meetingSession->setLecture(meeting);
    meetingSession->setLength(2);
    // Length 2 from slot 2 covers slots 2 and 3. Starts 1 and 4 only touch that span, so they must
    // remain while 2 and 3 go.
    meetingSession->setLocation(1, 2);  // day 1, 10:00-12:00

    const CompiledModel model = ModelCompiler().compile(*school);
    std::set<int> dayOneStarts;
    for (const CandidateSlot& candidate : compiledOf(model, taught->sessions().front()).candidates) {
        if (candidate.day == 1)
            dayOneStarts.insert(candidate.slotIndex);
    }
    EXPECT_TRUE(dayOneStarts.contains(1));
    EXPECT_FALSE(dayOneStarts.contains(2));
    EXPECT_FALSE(dayOneStarts.contains(3));
    EXPECT_TRUE(dayOneStarts.contains(4));
}

TEST_F(ModelCompilerTest, RoomListBooksOnlyNonNegativeNumbers)
{
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1);
    // The negative number and the text that is no number are both dropped. The 7 is kept although
    // this test adds no room, so the list is taken as numbers and not checked against rooms here.
    for (const char* id : {"-10", "abc", "7"})
        maths->addRoomID(QString::fromLatin1(id));
    const CompiledModel model = ModelCompiler().compile(*school);
    EXPECT_EQ(compiledOf(model, maths->sessions().front()).roomIds, (std::set<qint64>{7}));
}

TEST_F(ModelCompilerTest, MultiSlotCandidatesNeverCrossBreaksHolesOrTheDaysEnd)
{
    // Day 0: two class slots, a break, a class slot, a lunch, two class slots.
    // Day 1: a hole between the first two slots. Day 2: a single slot.
    Json gridJson = test::collectionJson({{{480, 60}, {540, 60}, {600, 20}, {620, 60}, {680, 60}, {740, 60}, {800, 60}},
                                             {{480, 60}, {560, 60}, {620, 60}}, {{480, 60}}},
        {{0, 0, 1, 0, 2, 0, 0}, {0, 0, 0}, {0}});
    gridJson["id"] = 77;
    gridJson["allEqual"] = false;
    const auto grid = TimeCollection::fromJson(gridJson);
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1);
    Session* session = maths->sessions().front();
    session->setTimeCollection(grid.get());
    session->setLength(2);

    const CompiledModel model = ModelCompiler().compile(*school);
    // On day 0 slots 0-1 (480 to 600) and 5-6 (740 to 860) pair up, while slot 3 stands alone
    // between the break and the lunch. On day 1 the first slot ends at 540 and the next starts at
    // 560, so only slots 1-2 fit. Day 2 has one slot and gives no pair.
    EXPECT_EQ(compiledOf(model, session).candidates,
        (std::vector<CandidateSlot>{{0, 0, 480, 600}, {0, 5, 740, 860}, {1, 1, 560, 680}}));
    EXPECT_EQ(compiledOf(model, session).vars.size(), 3u);
}

TEST_F(ModelCompilerTest, SharedSessionIsCompiledOnceWithBothLectures)
{
    shrinkWeek(1);
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1);
    GroupLecture* art = lectureIn(*other, QStringLiteral("Art"), 1);
    Session* shared = maths->sessions().front();
    // Art now lists two sessions, its own and the one from Maths. With the shared session compiled
    // once, that makes two compiled sessions of five candidates, hence ten variables.
    art->addSessionID(QString::number(shared->id));

    const CompiledModel model = ModelCompiler().compile(*school);
    ASSERT_EQ(model.sessions.size(), 2u);
    const CompiledSession& compiled = compiledOf(model, shared);
    // The adapter's lecture is the first group lecture of the school that lists the session.
    GroupLecture* firstListing = nullptr;
    // Finds the expected lecture by walking the school's own list, so the test does not depend on
    // which of the two lectures comes first there.
    for (GroupLecture* lecture : school->getGroupLectures()) {
        if (!firstListing && (lecture == maths || lecture == art))
            firstListing = lecture;
    }
    EXPECT_EQ(compiled.lecture, firstListing);
    EXPECT_EQ(compiled.groupIds, (std::set<qint64>{group->id, other->id}));
    EXPECT_EQ(compiled.vars.size(), 5u);
    EXPECT_EQ(model.proto().variables_size(), 10);
}

// Maths lists the shared session and one of its own, Art the shared one and one of its own: the
// shared session is one of Art's sessions as much as one of Maths', whichever lists it first.
TEST_F(ModelCompilerTest, ASharedSessionSpreadsOverDaysWithEveryLectureListingIt)
{
    // Two slots a day separate the rules: a shared resource would forbid the same slot, whereas
    // the day spread forbids different slots of one day as well.
    shrinkWeek(2);
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 2);
    GroupLecture* art = lectureIn(*other, QStringLiteral("Art"), 1);
    Session* shared = maths->sessions()[0];
    Session* ownMaths = maths->sessions()[1];
    Session* ownArt = art->sessions()[0];
    art->addSessionID(QString::number(shared->id));

    const CompiledModel model = ModelCompiler().compile(*school);
    const CompiledSession& compiled = compiledOf(model, shared);
    // Compared as sets, since only the first entry has a promised place: it must be the adapter's
    // lecture.
    EXPECT_EQ(std::set<GroupLecture*>(compiled.lectures.begin(), compiled.lectures.end()),
        (std::set<GroupLecture*>{maths, art}));
    EXPECT_EQ(compiled.lectures.front(), compiled.lecture);
    // Builds the expected pairs from the candidates' days. Each day gives 2 x 2 = 4 pairs, and
    // five days give 20.
    const auto sameDay = [&](const Session* a, const Session* b) {
        const CompiledSession& first = compiledOf(model, a);
        const CompiledSession& second = compiledOf(model, b);
        std::set<std::pair<int, int>> pairs;
        for (std::size_t i = 0; i < first.candidates.size(); ++i) {
            for (std::size_t j = 0; j < second.candidates.size(); ++j) {
                if (first.candidates[i].day == second.candidates[j].day)
                    pairs.emplace(static_cast<int>(i), static_cast<int>(j));
            }
        }
        return pairs;
    };
    ASSERT_EQ(sameDay(shared, ownArt).size(), 20u);  // five days of two slots each
    EXPECT_EQ(forbiddenPairs(model, compiledOf(model, shared), compiledOf(model, ownMaths)), sameDay(shared, ownMaths));
    EXPECT_EQ(forbiddenPairs(model, compiledOf(model, shared), compiledOf(model, ownArt)), sameDay(shared, ownArt));
    // The two lectures' own sessions share neither a group nor a lecture.
    EXPECT_TRUE(forbiddenPairs(model, compiledOf(model, ownMaths), compiledOf(model, ownArt)).empty());
}

TEST_F(ModelCompilerTest, SessionWithoutLegalSlotStopsANormalRunOnly)
{
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1);
    const QString id = QString::number(maths->sessions().front()->id);
    Wisher* wishes = maths->getWisher();
    for (int day = 0; day < week().getDays(); ++day) {
        // Marking every slot impossible removes every candidate, which an ordinary compile must
        // report by the session's id and a get-best compile must survive.
        for (int slot = 0; slot < week().getNumSlots(day); ++slot)
            wishes->setWish(day, slot, WishValue::impossible);
    }
    try {
        ModelCompiler().compile(*school);
        FAIL() << "no error";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Session %1 has no legal slot (all candidates cut by occupancy or impossible wishes)")
                .arg(id));
    }

    const CompiledModel best = ModelCompiler(true).compile(*school);
    ASSERT_EQ(best.sessions.size(), 1u);
    EXPECT_TRUE(best.sessions.front().candidates.empty());
    // The "_np" variable is the session's only choice here, so the exactly-one over variable 0
    // alone forces the session to be left out.
    EXPECT_EQ(variableNames(best.proto()), QStringList{QStringLiteral("s%1_np").arg(id)});
    ASSERT_EQ(best.proto().constraints_size(), 1);
    EXPECT_EQ(best.proto().constraints(0).exactly_one().literals_size(), 1);
    EXPECT_EQ(best.proto().constraints(0).exactly_one().literals(0), 0);
}

// ---- Conflicts, day spread, diversification, relations ----

TEST_F(ModelCompilerTest, TeacherConflictOfTwoCandidatesEachGivesTwoConstraints)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    GroupLecture* art = lectureIn(*other, QStringLiteral("Art"), 1, teacher);
    // Only Monday 09:00-10:00 and 10:00-11:00 are possible for both.
    for (GroupLecture* lecture : {maths, art}) {
        Wisher* wishes = lecture->getWisher();
        for (int day = 0; day < week().getDays(); ++day) {
            for (int slot = 0; slot < week().getNumSlots(day); ++slot) {
                // Leaves slots 1 and 2 of day 0, so candidate 0 is the 09:00 place and candidate 1
                // the 10:00 place in both lectures.
                if (day != 0 || (slot != 1 && slot != 2))
                    wishes->setWish(day, slot, WishValue::impossible);
            }
        }
    }
    const CompiledModel model = ModelCompiler().compile(*school);
    const CompiledSession& a = compiledOf(model, maths->sessions().front());
    const CompiledSession& b = compiledOf(model, art->sessions().front());
    ASSERT_EQ(a.candidates.size(), 2u);
    // Of the four possible pairs just (0, 0) and (1, 1) overlap in time, and each needs one rule.
    EXPECT_EQ(pairRuleCount(model.proto()), 2u);
    EXPECT_EQ(forbiddenPairs(model, a, b), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}}));
}

TEST_F(ModelCompilerTest, SessionsSharingNothingGetNoConstraint)
{
    shrinkWeek(2);
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    // Different groups, different teachers and no rooms: nothing can clash, so not even two
    // candidates in the same slot are kept apart.
    lectureIn(*group, QStringLiteral("Maths"), 1, addProfessor(QStringLiteral("Ada")));
    lectureIn(*other, QStringLiteral("Art"), 1, addProfessor(QStringLiteral("Bob")));
    EXPECT_EQ(pairRuleCount(ModelCompiler().compile(*school).proto()), 0u);
}

// Three single periods and a double of one teacher, in four groups: at each time the candidates
// that run then form one set, of which at most one is taken.
TEST_F(ModelCompilerTest, OverlappingCandidatesOfOneTeacherAdmitOneAtATime)
{
    shrinkWeek(2);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    std::vector<Session*> singles;
    // Each single gets a group of its own, which leaves the teacher as the only reason for a set.
    for (const QString& name : {QStringLiteral("1B"), QStringLiteral("1C"), QStringLiteral("1D")})
        singles.push_back(lectureIn(*newGroup(name), name + QStringLiteral(" Maths"), 1, teacher)->sessions().front());
    Session* lab = lectureIn(*group, QStringLiteral("Lab"), 1, teacher)->sessions().front();
    lab->setLength(2);
    const CompiledModel model = ModelCompiler().compile(*school);
    const CompiledSession& double_ = compiledOf(model, lab);
    ASSERT_EQ(double_.candidates.size(), 5u);  // slots 0-1 of each day
    ASSERT_EQ(compiledOf(model, singles[0]).candidates.size(), 10u);

    // Two sets a day (slot 0 and slot 1), each of the double and the three singles' candidates.
    const std::vector<Clause> sets = atMostOnes(model.proto());
    // Five days of two slots give ten sets. The double's candidate for a day is in both sets of
    // that day, and each single contributes one candidate to each set.
    ASSERT_EQ(sets.size(), 10u);
    for (const Clause& set : sets)
        EXPECT_EQ(set.size(), 4u);
    EXPECT_TRUE(boolOrs(model.proto()).empty());
    // Singles clash only in the same slot; the double with both slots of its day.
    const auto sameSlot =
        std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
    EXPECT_EQ(forbiddenPairs(model, compiledOf(model, singles[0]), compiledOf(model, singles[2])), sameSlot);
    std::set<std::pair<int, int>> wholeDay;
    // The double's candidate number equals its day, while the singles have two candidates a day.
    // On day 3, for example, candidate 3 of the double clashes with candidates 6 and 7.
    for (int day = 0; day < 5; ++day) {
        wholeDay.emplace(day, 2 * day);
        wholeDay.emplace(day, 2 * day + 1);
    }
    EXPECT_EQ(forbiddenPairs(model, double_, compiledOf(model, singles[1])), wholeDay);

    // Solved: two singles in one slot cannot be; in the two slots of a day they can.
    const CompiledSession& a = compiledOf(model, singles[0]);
    // vars[0] and vars[1] of a single are slots 0 and 1 of day 0, and vars[0] of the double covers
    // both.
    const CompiledSession& b = compiledOf(model, singles[1]);
    EXPECT_EQ(statusWith(model, {a.vars[0], b.vars[0]}), QStringLiteral("INFEASIBLE"));
    EXPECT_EQ(statusWith(model, {a.vars[0], b.vars[1]}), QStringLiteral("OPTIMAL"));
    EXPECT_EQ(statusWith(model, {a.vars[0], double_.vars[0]}), QStringLiteral("INFEASIBLE"));
}

// A teacher who teaches one group only has the group's sets again: each is stated once.
TEST_F(ModelCompilerTest, ATeachersSetsEqualToItsGroupsAreStatedOnce)
{
    shrinkWeek(1);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    Session* maths = lectureIn(*group, QStringLiteral("Maths"), 1, teacher)->sessions().front();
    Session* art = lectureIn(*group, QStringLiteral("Art"), 1, teacher)->sessions().front();
    const CompiledModel model = ModelCompiler().compile(*school);
    // The group and the teacher would each give the same five sets, one a day. Without the removal
    // of duplicates there would be ten.
    EXPECT_EQ(atMostOnes(model.proto()).size(), 5u);
    EXPECT_EQ(forbiddenPairs(model, compiledOf(model, maths), compiledOf(model, art)),
        (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

// A group whose lessons fill every place they can take gets a clause per place, listing every
// candidate covering it; one lesson short, it gets none.
struct FullWeekCase {
    // The name becomes part of the test's name, so it must be a plain identifier and differ
    // between cases. The counts are lessons in the group, and places is the number of clauses
    // expected.
    const char* name;
    int slotsPerDay;
    int singles;
    int doubles;
    std::size_t places;  // 0: no clause
};

class CompilerFullWeekTest : public ModelCompilerTest, public ::testing::WithParamInterface<FullWeekCase> {
protected:
    // The group's singles and doubles, in two lectures.
    std::vector<Session*> fillGroup(const FullWeekCase& c)
    {
        // The singles come first in the result, so front() is a single whenever there is one.
        // Doubles start out as ordinary sessions and are lengthened here. A count of zero leaves a
        // lecture without sessions, which adds nothing.
        shrinkWeek(c.slotsPerDay);
        std::vector<Session*> sessions;
        for (Session* session : lectureIn(*group, QStringLiteral("Maths"), c.singles)->sessions())
            sessions.push_back(session);
        for (Session* session : lectureIn(*group, QStringLiteral("Lab"), c.doubles)->sessions()) {
            session->setLength(2);
            sessions.push_back(session);
        }
        return sessions;
    }
};

TEST_P(CompilerFullWeekTest, EveryPlaceHoldsALessonWhereTheLessonsFillTheWeek)
{
    const FullWeekCase& c = GetParam();
    const std::vector<Session*> sessions = fillGroup(c);
    const CompiledModel model = ModelCompiler().compile(*school);
    const std::vector<Clause> clauses = boolOrs(model.proto());
    // When the lessons leave spare room, any given place may stay empty, so a clause demanding a
    // lesson there would wrongly exclude timetables.
    ASSERT_EQ(clauses.size(), c.places);
    if (c.places == 0)
        return;
    // Each clause is the candidates covering one place: a single covers one, a double two.
    std::map<int, std::size_t> covered;
    for (const Clause& clause : clauses) {
        // Counts in how many clauses each variable appears. Reading a variable that appears in
        // none gives 0, so a candidate missing from the clauses fails the comparison below.
        for (const int literal : clause)
            ++covered[literal];
    }
    for (const Session* session : sessions) {
        for (const int var : compiledOf(model, session).vars)
            EXPECT_EQ(covered[var], static_cast<std::size_t>(session->getLength())) << "session " << session->id;
    }
}

// The lessons' periods are weighed against the places. Singles: 5 against 5. SinglesOneShort: 4
// against 5, no clauses. SinglesAndDoubles: 4 + 3 x 2 = 10 against 2 x 5 = 10. DoublesOneShort: 3
// + 3 x 2 = 9 against 10, no clauses.
INSTANTIATE_TEST_SUITE_P(Weeks, CompilerFullWeekTest,
    ::testing::Values(FullWeekCase{"Singles", 1, 5, 0, 5}, FullWeekCase{"SinglesOneShort", 1, 4, 0, 0},
        FullWeekCase{"SinglesAndDoubles", 2, 4, 3, 10}, FullWeekCase{"DoublesOneShort", 2, 3, 3, 0}),
    [](const ::testing::TestParamInfo<FullWeekCase>& info) { return std::string(info.param.name); });

// In a get-best run the places must be filled only while every lesson is placed: a lesson left
// out leaves its place empty.
TEST_F(CompilerFullWeekTest, AGetBestRunMayLeaveAPlaceEmptyWithALessonUnplaced)
{
    const std::vector<Session*> sessions = fillGroup({"Singles", 1, 5, 0, 5});
    const CompiledModel model = ModelCompiler(true).compile(*school);
    const std::vector<Clause> clauses = boolOrs(model.proto());
    ASSERT_EQ(clauses.size(), 6u);  // five places and the clause naming the lessons left out
    // The position of the "_np" name is the variable itself, and forcing it true leaves the first
    // lesson out.
    const int outOfPlace = variableNames(model.proto()).indexOf(QStringLiteral("s%1_np").arg(sessions.front()->id));
    ASSERT_GE(outOfPlace, 0);
    EXPECT_EQ(statusWith(model, {outOfPlace}), QStringLiteral("OPTIMAL"));
    const CompiledSession& kept = compiledOf(model, sessions.back());
    // Another lesson can still be placed on day 0 while the first is out, so leaving one lesson
    // out does not make the model drop the rest.
    EXPECT_EQ(statusWith(model, {outOfPlace, kept.vars[0]}), QStringLiteral("OPTIMAL"));
}

TEST_F(ModelCompilerTest, SessionsOfOneLectureSpreadOverDaysUnlessDiversificationMain)
{
    // With a single slot a day, same slot and same day are the same pairs, so the two rules show
    // up in the number of sets and not in the pairs.
    shrinkWeek(1);
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 3);
    const CompiledModel model = ModelCompiler().compile(*school);
    const auto& s = maths->sessions();
    // Same group: the resource rule and the day rule both forbid the same-day pairs.
    for (const auto& [i, j] : {std::pair{0, 1}, {0, 2}, {1, 2}}) {
        const auto pairs = forbiddenPairs(model, compiledOf(model, s[i]), compiledOf(model, s[j]));
        EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    }
    // 5 days x (the group's slot + the lecture's day), each one set of the three candidates
    EXPECT_EQ(pairRuleCount(model.proto()), 10u);
    EXPECT_TRUE(boolOrs(model.proto()).empty());
}

// Adds a diversification group fed by the fixture's ordinary group. Main lectures are looked up in
// the new group and the others in the ordinary one, so any clash between a main lecture and
// another has to come from the diversification rules and not from a common group.
class CompilerDiversificationTest : public ModelCompilerTest {
protected:
    void SetUp() override
    {
        ModelCompilerTest::SetUp();
        shrinkWeek(1);
        auto diver = std::make_unique<StudentGroup>(QStringLiteral("1-Div"));
        diver->kind = GroupKind::diversification;
        diver->feederGroupIds = {group->id};
        diversification = school->addStudentGroup(std::move(diver), course);
        ASSERT_NE(diversification, nullptr);
        diversification->feederGroupIds = {group->id};
    }

    Session* sessionOf(const QString& name, DiverRole role, std::optional<qint64> topic)
    {
        // Role and topic are set before the lecture joins the course, because the group lecture is
        // looked up right after that and must already be in the group the role calls for.
        auto typed = std::make_unique<CourseSimpleLecture>(name);
        typed->diverRole = role;
        typed->diverTopicId = topic;
        typed->initialiseWeeklyLoad(1);
        CourseLecture* lecture = course->addLecture(std::move(typed));
        StudentGroup* holder = role == DiverRole::main ? diversification : group;
        GroupLecture* groupLecture = groupLectureOf(*holder, lecture->id);
        EXPECT_NE(groupLecture, nullptr);
        return groupLecture ? groupLecture->sessions().front() : nullptr;
    }

    StudentGroup* diversification = nullptr;
};

TEST_F(CompilerDiversificationTest, TopicsDecideWhichLecturesMayOverlap)
{
    // Topic 1 appears in a main and a substitute lecture, and topic 2 in a substitute alone. The
    // main lecture may run beside the substitute of its own topic, but not beside that of another
    // topic or beside a common lecture, which has no topic.
    Session* main1 = sessionOf(QStringLiteral("Main 1"), DiverRole::main, 1);
    Session* sub1 = sessionOf(QStringLiteral("Sub 1"), DiverRole::substitute, 1);
    Session* sub2 = sessionOf(QStringLiteral("Sub 2"), DiverRole::substitute, 2);
    Session* common = sessionOf(QStringLiteral("Common"), DiverRole::common, std::nullopt);
    const CompiledModel model = ModelCompiler().compile(*school);
    const auto sameSlot = std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    const auto forbidden = [&](Session* a, Session* b) {
        return forbiddenPairs(model, compiledOf(model, a), compiledOf(model, b));
    };
    EXPECT_TRUE(forbidden(main1, sub1).empty());
    EXPECT_EQ(forbidden(main1, sub2), sameSlot);
    EXPECT_EQ(forbidden(main1, common), sameSlot);
    // The main lecture is exempt from the day spread and shares no group with the others.
    EXPECT_TRUE(compiledOf(model, main1).isDiverMain);
}

TEST_F(CompilerDiversificationTest, MainLectureSessionsMayShareADay)
{
    auto typed = std::make_unique<CourseSimpleLecture>(QStringLiteral("Main"));
    typed->diverRole = DiverRole::main;
    typed->diverTopicId = 1;
    // Three sessions of one main lecture, where an ordinary lecture would have to use three
    // different days.
    typed->initialiseWeeklyLoad(3);
    CourseLecture* lecture = course->addLecture(std::move(typed));
    GroupLecture* groupLecture = groupLectureOf(*diversification, lecture->id);
    ASSERT_NE(groupLecture, nullptr);
    const CompiledModel model = ModelCompiler().compile(*school);
    const auto& s = groupLecture->sessions();
    ASSERT_EQ(s.size(), 3u);
    // Only the resource rule (one group) applies: same slot, not same day.
    const auto sameSlot = std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    EXPECT_EQ(forbiddenPairs(model, compiledOf(model, s[0]), compiledOf(model, s[1])), sameSlot);
    // With one slot a day the check above cannot tell "same slot" from "same day". A second slot
    // on day 0 makes candidates 0 and 1 two places on that day, and the pair (0, 1) must then be
    // allowed.
    week().setNumSlots(0, 2);
    const CompiledModel wider = ModelCompiler().compile(*school);
    const auto pairs = forbiddenPairs(wider, compiledOf(wider, s[0]), compiledOf(wider, s[1]));
    EXPECT_FALSE(pairs.contains({0, 1}));  // day 0, slots 0 and 1: allowed
    EXPECT_TRUE(pairs.contains({0, 0}));
}

// Two lectures in groups with no common course, so that without a relation no pair of their
// sessions is forbidden. The number of sessions in each is a field, and it must be set before
// SetUp is called because SetUp creates the lectures.
class CompilerRelationTest : public ModelCompilerTest {
protected:
    void SetUp() override
    {
        ModelCompilerTest::SetUp();
        shrinkWeek(1);  // five days of one slot: candidate i is on day i
        StudentGroup* other = newGroup(QStringLiteral("2A"));
        first = lectureIn(*group, QStringLiteral("Maths"), sessionsEach);
        later = lectureIn(*other, QStringLiteral("Art"), sessionsEach);
    }

    // A relation names the course lectures, not the group lectures the other helpers work with.
    // The direction matters: first is always lecture 1 and later is lecture 2.
    LectureRelation* relate(RelationKind kind, bool enabled = true)
    {
        auto relation = LectureRelation::create(kind);
        relation->lecture1ID = first->getCourseLectureID();
        relation->lecture2ID = later->getCourseLectureID();
        relation->enabled = enabled;
        return school->addLectureRelation(std::move(relation));
    }

    std::set<std::pair<int, int>> forbiddenBy(const CompiledModel& model)
    {
        // Looks at one session of each lecture. The remaining sessions matter to the compiler's
        // choice of encoding, not to this result.
        return forbiddenPairs(
            model, compiledOf(model, first->sessions().front()), compiledOf(model, later->sessions().front()));
    }

    int sessionsEach = 1;
    GroupLecture* first = nullptr;
    GroupLecture* later = nullptr;
};

// Each pair relation with the days (of the first lecture's session, of the second's) it forbids.
struct RelationCase {
    RelationKind kind;
    // The first argument always belongs to lecture 1, whichever session is fixed or open. With one
    // slot a day the arguments are days; the larger test passes day and slot combined into one
    // number.
    bool (*forbids)(int a, int b);
};
// "Always" is stricter than the opposite "never" because it also rules out equality: alwaysBefore
// forbids (2, 2), while neverAfter allows it.
const RelationCase kPairRelations[] = {
    {RelationKind::neverSameDay, [](int a, int b) { return a == b; }},
    {RelationKind::neverBefore, [](int a, int b) { return a < b; }},
    {RelationKind::neverAfter, [](int a, int b) { return a > b; }},
    {RelationKind::alwaysBefore, [](int a, int b) { return a >= b; }},
    {RelationKind::alwaysAfter, [](int a, int b) { return a <= b; }},
};

// One session a lecture states a relation by pairs or a short chain; three sessions a lecture go
// through a variable per day or a chain over the week.
TEST_F(CompilerRelationTest, EachKindForbidsItsPairs)
{
    for (const int sessions : {1, 3}) {
        for (const RelationCase& c : kPairRelations) {
            // Every case starts from an empty school, so that no relation from an earlier round
            // remains. The order matters: new school, session count, SetUp, then the relation,
            // which needs the lectures SetUp made.
            school = std::make_unique<School>(QStringLiteral("Relations"));
            sessionsEach = sessions;
            SetUp();
            relate(c.kind);
            SCOPED_TRACE(school->lectureRelations().front()->getRelationType().toStdString() + " with "
                + std::to_string(sessions) + " sessions");
            std::set<std::pair<int, int>> expected;
            // Tries all 25 pairs of days. The result must be the same for both session counts,
            // although the compiler reaches it in different ways.
            for (int a = 0; a < 5; ++a) {
                for (int b = 0; b < 5; ++b) {
                    if (c.forbids(a, b))
                        expected.emplace(a, b);
                }
            }
            EXPECT_EQ(forbiddenBy(ModelCompiler().compile(*school)), expected);
        }
    }
}

// Lectures of four sessions on a week of forty slots: a clause per forbidden pair would be
// thousands; a relation costs a few constraints per candidate.
TEST_F(CompilerRelationTest, ARelationGrowsWithTheCandidatesNotTheirPairs)
{
    for (const RelationCase& c : kPairRelations) {
        school = std::make_unique<School>(QStringLiteral("Relations"));
        sessionsEach = 4;
        SetUp();
        // SetUp has just cut the week to one slot a day, and this brings it back to eight, so each
        // session has 40 candidates.
        shrinkWeek(8);
        // Compiled before the relation is added, so that the differences below are the cost of the
        // relation alone.
        const CompiledModel plain = ModelCompiler().compile(*school);
        relate(c.kind);
        SCOPED_TRACE(school->lectureRelations().front()->getRelationType().toStdString());
        const CompiledModel related = ModelCompiler().compile(*school);
        // Two lectures of four sessions with 40 candidates each make 320, so a relation may add at
        // most 360 constraints and 40 variables. Pair clauses for neverSameDay would need 4 x 4
        // session pairs x 5 days x 64 slot pairs = 5120.
        const int candidates = 2 * 4 * 40;
        EXPECT_LE(related.proto().constraints_size() - plain.proto().constraints_size(), candidates + 40);
        EXPECT_LE(related.proto().variables_size() - plain.proto().variables_size(), 40);
        // Takes the last session of one lecture and the first of the other, to show that the
        // relation is not limited to the sessions listed first.
        const CompiledSession& a = compiledOf(related, first->sessions().back());
        const CompiledSession& b = compiledOf(related, later->sessions().front());
        std::set<std::pair<int, int>> expected;
        for (std::size_t i = 0; i < a.candidates.size(); ++i) {
            for (std::size_t j = 0; j < b.candidates.size(); ++j) {
                const CandidateSlot& x = a.candidates[i];
                const CandidateSlot& y = b.candidates[j];
                // neverSameDay has to compare days alone, because its rule on the combined number
                // would match only identical slots. For the order relations, day x 100 + slot
                // ranks the places through the week: day 1 slot 7 is 107 and comes before day 2
                // slot 0 at 200.
                const bool forbidden = c.kind == RelationKind::neverSameDay
                    ? x.day == y.day
                    : c.forbids(x.day * 100 + x.slotIndex, y.day * 100 + y.slotIndex);
                if (forbidden)
                    expected.emplace(static_cast<int>(i), static_cast<int>(j));
            }
        }
        EXPECT_EQ(forbiddenPairs(related, a, b), expected);
    }
}

// A relation with a session that is already fixed must still hold: the open session's
// placements that would break it are never taken.
TEST_F(CompilerRelationTest, EachKindHoldsAgainstAFixedSessionOfEitherLecture)
{
    // The middle of the week, so that there are open days both before and after the fixed one.
    constexpr int kFixedDay = 2;
    for (const RelationCase& c : kPairRelations) {
        for (const bool fixFirst : {false, true}) {
            school = std::make_unique<School>(QStringLiteral("Relations"));
            SetUp();
            relate(c.kind);
            Session* fixed = (fixFirst ? first : later)->sessions().front();
            fixed->setLocation(kFixedDay, 0);
            fixed->setStatus(SessionStatus::fixed);
            SCOPED_TRACE(school->lectureRelations().front()->getRelationType().toStdString()
                + (fixFirst ? " (first fixed)" : " (second fixed)"));
            const CompiledModel model = ModelCompiler().compile(*school);
            // The lectures have no group or teacher in common, so the fixed session removes no
            // candidate by occupancy. All five days are still there, and what is missing must come
            // from the relation.
            const CompiledSession& open = compiledOf(model, (fixFirst ? later : first)->sessions().front());
            const std::vector<Clause> clauses = boolOrs(model.proto());
            std::set<int> forbiddenDays;
            std::set<int> expected;
            for (std::size_t i = 0; i < open.candidates.size(); ++i) {
                const int day = open.candidates[i].day;
                // A fixed session has no variable to pair with, so a forbidden place appears as a
                // clause with the negated candidate as its only literal.
                if (std::find(clauses.begin(), clauses.end(), Clause{negated(open.vars[i])}) != clauses.end())
                    forbiddenDays.insert(day);
                // The fixed day takes the place of whichever lecture was fixed. With neverBefore
                // and the first lecture fixed on day 2, days 3 and 4 are forbidden to the second.
                if (fixFirst ? c.forbids(kFixedDay, day) : c.forbids(day, kFixedDay))
                    expected.insert(day);
            }
            EXPECT_EQ(forbiddenDays, expected);
        }
    }
}

TEST_F(CompilerRelationTest, AlwaysSameDayWithAFixedSessionNeedsItsDay)
{
    relate(RelationKind::alwaysSameDay);
    Session* fixed = later->sessions().front();
    fixed->setLocation(3, 0);
    fixed->setStatus(SessionStatus::fixed);
    const CompiledModel model = ModelCompiler().compile(*school);
    const CompiledSession& open = compiledOf(model, first->sessions().front());
    // Candidate index equals day here, so vars[3] is the fixed session's day and vars[1] is
    // another one.
    EXPECT_EQ(statusWith(model, {open.vars[3]}), QStringLiteral("OPTIMAL"));
    EXPECT_EQ(statusWith(model, {open.vars[1]}), QStringLiteral("INFEASIBLE"));

    // Both lectures fixed on one day: the relation holds and asks nothing of the open ones.
    Session* second = lectureIn(*group, QStringLiteral("Music"), 1)->sessions().front();
    Session* firstFixed = first->sessions().front();
    firstFixed->setLocation(3, 0);
    firstFixed->setStatus(SessionStatus::fixed);
    // Music is the one session left open. The relation between the two fixed sessions must leave
    // no clause behind, and Music loses only the day its own group is busy.
    const CompiledModel settled = ModelCompiler().compile(*school);
    EXPECT_TRUE(boolOrs(settled.proto()).empty());
    EXPECT_EQ(compiledOf(settled, second).candidates.size(), 4u);  // day 3 is the group's
}

TEST_F(CompilerRelationTest, DisabledRelationAddsNothing)
{
    relate(RelationKind::neverSameDay, false);
    // The lectures share nothing else, so any pair rule found here could only come from the
    // disabled relation.
    EXPECT_EQ(pairRuleCount(ModelCompiler().compile(*school).proto()), 0u);
}

TEST_F(CompilerRelationTest, AlwaysSameDayNeedsOneCommonDay)
{
    relate(RelationKind::alwaysSameDay);
    const CompiledModel model = ModelCompiler().compile(*school);
    const QStringList names = variableNames(model.proto());
    for (int day = 0; day < 5; ++day) {
        // Each helper variable must exist exactly once for a day. A count and not a mere search is
        // used, so that a duplicate would be noticed.
        for (const QString& name :
            {QStringLiteral("asd_a_d%1"), QStringLiteral("asd_b_d%1"), QStringLiteral("asd_both_d%1")})
            EXPECT_EQ(names.count(name.arg(day)), 1) << name.arg(day).toStdString();
    }
    // Day 1 for both sessions is accepted, while day 1 with day 2 leaves no day that both lectures
    // use.
    EXPECT_EQ(statusWith(model,
                  {compiledOf(model, first->sessions().front()).vars[1],
                      compiledOf(model, later->sessions().front()).vars[1]}),
        QStringLiteral("OPTIMAL"));
    EXPECT_EQ(statusWith(model,
                  {compiledOf(model, first->sessions().front()).vars[1],
                      compiledOf(model, later->sessions().front()).vars[2]}),
        QStringLiteral("INFEASIBLE"));
}

TEST_F(CompilerRelationTest, AlwaysSameDayWithoutCommonDayIsReportedAndCannotBeMet)
{
    // The first lecture can only take days 0 and 1, the second only days 3 and 4.
    for (int day = 0; day < 5; ++day) {
        first->getWisher()->setWish(day, 0, day <= 1 ? WishValue::good : WishValue::impossible);
        later->getWisher()->setWish(day, 0, day >= 3 ? WishValue::good : WishValue::impossible);
    }
    relate(RelationKind::alwaysSameDay);
    // Drops whatever the set-up printed, so that the count below covers the compile alone.
    console.clear();
    const CompiledModel normal = ModelCompiler().compile(*school);
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines().front().startsWith(QStringLiteral("[CPSAT] warning: AlwaysSameDay between lectures")));
    EXPECT_EQ(statusWith(normal, {}), QStringLiteral("INFEASIBLE"));

    const CompiledModel best = ModelCompiler(true).compile(*school);
    // The "_np" variable is created straight after a session's last candidate, so its index is one
    // more than vars.back(). The clause asks that at least one of the two sessions be left out,
    // which is how a get-best run copes with a relation that cannot be met.
    const Clause unplaced{compiledOf(best, first->sessions().front()).vars.back() + 1,
        compiledOf(best, later->sessions().front()).vars.back() + 1};
    const std::vector<Clause> clauses = boolOrs(best.proto());
    EXPECT_NE(std::find(clauses.begin(), clauses.end(), unplaced), clauses.end());
    // The same school that is infeasible in a normal run has a solution here, because leaving a
    // session out is allowed at a cost.
    EXPECT_EQ(statusWith(best, {}), QStringLiteral("OPTIMAL"));
}

// ---- Wishes and hints ----

TEST_F(ModelCompilerTest, WishesCostOnTheLectureGridRemoveWhenImpossibleAndIgnoreOtherValues)
{
    // Sets one wish per slot of day 0, each on a different owner or with a different value, so
    // that every effect can be read from its own slot.
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    maths->getWisher()->setWish(0, 0, WishValue::possible);  // costs 1
    maths->getWisher()->setWish(0, 1, WishValue::busy);  // ignored
    group->getWisher()->setWish(0, 2, WishValue::possible);  // costs nothing
    group->getWisher()->setWish(0, 3, WishValue::impossible);  // removed
    teacher->getWisher()->setWish(0, 4, WishValue::impossible);  // removed
    teacher->getWisher()->setWish(0, 5, WishValue::possible);  // costs nothing

    const CompiledModel model = ModelCompiler().compile(*school);
    const CompiledSession& session = compiledOf(model, maths->sessions().front());
    std::vector<int> dayZero;
    for (const CandidateSlot& candidate : session.candidates) {
        if (candidate.day == 0)
            dayZero.push_back(candidate.slotIndex);
    }
    EXPECT_EQ(dayZero, (std::vector<int>{0, 1, 2, 5, 6, 7}));
    // One term in the objective means that the "possible" wishes of the group and the teacher cost
    // nothing; vars[0] is day 0 slot 0, where the lecture's own wish is.
    ASSERT_EQ(model.proto().objective().vars_size(), 1);
    EXPECT_EQ(model.proto().objective().vars(0), session.vars[0]);
    EXPECT_EQ(model.proto().objective().coeffs(0), 1);
}

TEST_F(ModelCompilerTest, TwoSlotCandidateTakesTheWorstWishOfItsSlots)
{
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1);
    Session* session = maths->sessions().front();
    // A double starting at slot n covers n and n + 1. The impossible slot 3 removes starts 2 and
    // 3, and the costly slot 1 is covered by starts 0 and 1, which are the first two candidates.
    session->setLength(2);
    maths->getWisher()->setWish(0, 1, WishValue::possible);
    maths->getWisher()->setWish(0, 3, WishValue::impossible);
    const CompiledModel model = ModelCompiler().compile(*school);
    const CompiledSession& compiled = compiledOf(model, session);
    std::vector<int> dayZero;
    for (const CandidateSlot& candidate : compiled.candidates) {
        if (candidate.day == 0)
            dayZero.push_back(candidate.slotIndex);
    }
    // Spans over slot 3 are gone; spans over slot 1 cost 1 each.
    EXPECT_EQ(dayZero, (std::vector<int>{0, 1, 4, 5, 6}));
    ASSERT_EQ(model.proto().objective().vars_size(), 2);
    EXPECT_EQ(model.proto().objective().vars(0), compiled.vars[0]);
    EXPECT_EQ(model.proto().objective().vars(1), compiled.vars[1]);
}

TEST_F(ModelCompilerTest, HintKeepsTheCurrentPlaceUnlessItWasCut)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    GroupLecture* maths = lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    Session* session = maths->sessions().front();
    // An autolocated session has a place but stays open, so it is compiled with all its candidates
    // and its place serves just as a starting point for the solver.
    test::place(*session, 1, 2, SessionStatus::autolocated);

    const CompiledModel hinted = ModelCompiler().compile(*school);
    const CompiledSession& compiled = compiledOf(hinted, session);
    ASSERT_TRUE(hinted.proto().has_solution_hint());
    // Eight candidates of day 0 come first, then slots 0 and 1 of day 1, which makes 10. The check
    // on the candidate below confirms this before the hint is compared with it.
    const std::size_t index = 8 + 2;  // day 1, slot 2
    EXPECT_EQ(compiled.candidates[index], (CandidateSlot{1, 2, 600, 660}));
    EXPECT_EQ(hinted.proto().solution_hint().vars_size(), 1);
    EXPECT_EQ(hinted.proto().solution_hint().vars(0), compiled.vars[index]);
    EXPECT_EQ(hinted.proto().solution_hint().values(0), 1);

    // A fixed session of the same teacher now holds that place: the candidate and the hint go.
    GroupLecture* art = lectureIn(*other, QStringLiteral("Art"), 1, teacher);
    test::place(*art->sessions().front(), 1, 2, SessionStatus::fixed);
    // A hint must name an existing variable. With the place cut there is none to name, so the hint
    // is left out altogether and not moved elsewhere.
    EXPECT_FALSE(ModelCompiler().compile(*school).proto().has_solution_hint());
}

// ---- Profiles: rules that cannot be met never become an empty domain ----

bool everyDomainIsValid(const cpsat::CpModelProto& proto)
{
    // Compares the two bounds of the first interval. A pair such as [3, 2] contains no value, and
    // the compiler must state an impossible rule in some other way.
    for (const cpsat::ConstraintProto& constraint : proto.constraints()) {
        if (constraint.has_linear() && constraint.linear().domain(0) > constraint.linear().domain(1))
            return false;
    }
    return true;
}

TEST_F(ModelCompilerTest, DailyMinimumAboveTheDaysCandidatesClosesTheDay)
{
    // Two slots a day bound what a day can offer. Day 0 has two candidates of Maths and two of
    // Art, the other days two of Maths, while the profile asks for three sessions on any day used.
    shrinkWeek(2);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    GroupLecture* art = lectureIn(*other, QStringLiteral("Art"), 1, teacher);
    // Art can only go on day 0; on the other days only Maths has candidates (two each).
    for (int day = 1; day < 5; ++day) {
        for (int slot = 0; slot < 2; ++slot)
            art->getWisher()->setWish(day, slot, WishValue::impossible);
    }
    ProfessorProfile* profile = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
    profile->setMinDailySessions(3);
    teacher->setProfileID(QString::number(profile->id));

    console.clear();
    const CompiledModel model = ModelCompiler().compile(*school);
    EXPECT_TRUE(everyDomainIsValid(model.proto()));
    // Day 0 has four candidate literals: [3, 4] when used. Days 1-4 have two: closed.
    int closed = 0;
    for (const Clause& clause : boolOrs(model.proto())) {
        // A single negated literal closes a day by forcing its "used" indicator false. Four such
        // clauses go with four warnings, one for each of days 1 to 4.
        if (clause.size() == 1 && clause.front() < 0)
            ++closed;
    }
    EXPECT_EQ(closed, 4);
    EXPECT_EQ(console.lines().size(), 4);
    // Day 0 stays open in the model, but the teacher has two sessions in all and can never reach
    // three there, so the solver finds no timetable.
    EXPECT_EQ(statusWith(model, {}), QStringLiteral("INFEASIBLE"));

    const CompiledModel best = ModelCompiler(true).compile(*school);
    EXPECT_TRUE(everyDomainIsValid(best.proto()));
    // Leaving both sessions out uses no day at all, and the minimum applies only to days that are
    // used.
    EXPECT_EQ(statusWith(best, {}), QStringLiteral("OPTIMAL"));
}

TEST_F(ModelCompilerTest, FreeDaysLeaveTheRestOfTheWeek)
{
    // One slot a day and a common teacher mean that four sessions need four different days. Two
    // free days leave three, which is too few; one free day leaves exactly four.
    shrinkWeek(1);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    std::vector<GroupLecture*> lectures;
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
        StudentGroup* own = newGroup(name + QStringLiteral("-group"));
        lectures.push_back(lectureIn(*own, name, 1, teacher));
    }
    ProfessorProfile* profile = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
    profile->setFreeDays(2);
    teacher->setProfileID(QString::number(profile->id));
    // Four one-slot sessions of one teacher on five one-slot days, at most three days used.
    EXPECT_EQ(statusWith(ModelCompiler().compile(*school), {}), QStringLiteral("INFEASIBLE"));
    profile->setFreeDays(1);
    EXPECT_EQ(statusWith(ModelCompiler().compile(*school), {}), QStringLiteral("OPTIMAL"));
    // A switched-off item constrains nothing.
    profile->setFreeDays(5);
    // The value stays at 5, which would close the whole week, so the missing indicator shows that
    // the switch decides and not the value.
    profile->freeDaysItem().setEnabled(false);
    const CompiledModel off = ModelCompiler().compile(*school);
    EXPECT_FALSE(variableNames(off.proto()).contains(QStringLiteral("p%1u_d0").arg(teacher->id)));
}

// Locked lessons on three days of a five-day week leave none for a teacher who wants three days
// free: the open lesson may join a locked day but open no other, and the compiler says why.
TEST_F(ModelCompilerTest, FreeDaysTakenByLockedSessionsCloseTheOtherDays)
{
    shrinkWeek(2);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    GroupLecture* locked = lectureIn(*group, QStringLiteral("Locked"), 3, teacher);
    // The locked sessions take slot 0 of days 0, 1 and 2. The open lesson, in another group with
    // the same teacher, keeps slot 1 on those days and both slots on days 3 and 4.
    for (int day = 0; day < 3; ++day)
        test::place(*locked->sessions()[static_cast<std::size_t>(day)], day, 0, SessionStatus::locked);
    Session* open = lectureIn(*newGroup(QStringLiteral("1B")), QStringLiteral("Open"), 1, teacher)->sessions().front();
    ProfessorProfile* profile = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
    // Three free days out of five allow two used days, yet three are held already. The limit
    // cannot be met, so the compiler warns and keeps the remaining days free instead of making the
    // model impossible.
    profile->setFreeDays(3);
    teacher->setProfileID(QString::number(profile->id));

    console.clear();
    const CompiledModel model = ModelCompiler().compile(*school);
    EXPECT_TRUE(everyDomainIsValid(model.proto()));
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines().front().contains(QStringLiteral("3 days held by sessions that stay")));
    const CompiledSession& compiled = compiledOf(model, open);
    // Asks the solver about each candidate in turn. Joining day 0, 1 or 2 uses no further day,
    // while day 3 or 4 would be a fourth.
    for (std::size_t j = 0; j < compiled.candidates.size(); ++j) {
        const CandidateSlot& candidate = compiled.candidates[j];
        const QString expected = candidate.day < 3 ? QStringLiteral("OPTIMAL") : QStringLiteral("INFEASIBLE");
        EXPECT_EQ(statusWith(model, {compiled.vars[j]}), expected) << candidate.day << " " << candidate.slotIndex;
    }
}

// The validation of the profile counts a teacher's day and week in periods, so the model does too.
TEST_F(ModelCompilerTest, TeacherSessionLimitsCountADoublePeriodTwice)
{
    shrinkWeek(4);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    Session* lab = lectureIn(*group, QStringLiteral("Lab"), 1, teacher)->sessions().front();
    lab->setLength(2);
    Session* maths =
        lectureIn(*newGroup(QStringLiteral("1B")), QStringLiteral("Maths"), 1, teacher)->sessions().front();
    ProfessorProfile* profile = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
    teacher->setProfileID(QString::number(profile->id));
    // Takes the model as an argument because every compile makes new variables; literals from one
    // model must not be used with another. The candidate checks guard the fixed positions 0 and 2
    // used here.
    const auto onDayZero = [this, lab, maths](const CompiledModel& model) {
        // The double in slots 0-1 and the single in slot 2: three periods on day 0.
        const CompiledSession& double_ = compiledOf(model, lab);
        const CompiledSession& single = compiledOf(model, maths);
        EXPECT_EQ(double_.candidates.front(), (CandidateSlot{0, 0, 480, 600}));
        EXPECT_EQ(single.candidates[2], (CandidateSlot{0, 2, 600, 660}));
        return std::vector<int>{double_.vars.front(), single.vars[2]};
    };

    profile->setMaxDailySessions(2);
    CompiledModel model = ModelCompiler().compile(*school);
    // Two sessions but three periods: 2 + 1 exceeds the limit of 2. With nothing forced, the two
    // sessions go on different days and the limit holds.
    EXPECT_EQ(statusWith(model, onDayZero(model)), QStringLiteral("INFEASIBLE"));
    EXPECT_EQ(statusWith(model, {}), QStringLiteral("OPTIMAL"));
    profile->setMaxDailySessions(3);
    model = ModelCompiler().compile(*school);
    EXPECT_EQ(statusWith(model, onDayZero(model)), QStringLiteral("OPTIMAL"));

    // Three periods in the week fit a weekly limit of 3, not of 2.
    profile->maxSessionsDayItem().setEnabled(false);
    profile->maxSessions = 2;
    EXPECT_EQ(statusWith(ModelCompiler().compile(*school), {}), QStringLiteral("INFEASIBLE"));
    profile->maxSessions = 3;
    EXPECT_EQ(statusWith(ModelCompiler().compile(*school), {}), QStringLiteral("OPTIMAL"));
}

TEST_F(ModelCompilerTest, FreeDaysBeyondTheSchoolsWeekCloseEveryDay)
{
    // The profile follows a seven-day grid of its own, so six free days are in force; the
    // school's week has five days, and sum(u) <= 5 - 6 would be an empty domain.
    shrinkWeek(1);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    lectureIn(*group, QStringLiteral("Maths"), 1, teacher);
    const auto longWeek = test::makeCollection(std::vector<test::DaySpec>(7, test::DaySpec{{480, 60}}));
    // The profile's own grid must be applied before the value is set, since six free days make
    // sense only in a week of seven. The assertion that the item is active makes sure the case
    // really reaches the compiler.
    ProfessorProfile* profile = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
    profile->applyTimeCollection(longWeek.get());
    profile->setFreeDays(6);
    ASSERT_TRUE(profile->isActive(&profile->freeDaysItem()));
    teacher->setProfileID(QString::number(profile->id));

    console.clear();
    const CompiledModel model = ModelCompiler().compile(*school);
    EXPECT_TRUE(everyDomainIsValid(model.proto()));
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines().front().startsWith(QStringLiteral("[CPSAT] warning: professor %1").arg(teacher->id)));
    const QStringList names = variableNames(model.proto());
    int closed = 0;
    for (const Clause& clause : boolOrs(model.proto())) {
        // Looks up the variable behind each single negated literal by its name and counts the
        // teacher's day indicators, so that clauses about anything else do not count.
        if (clause.size() == 1 && names[negated(clause.front())].startsWith(QStringLiteral("p%1u_d").arg(teacher->id)))
            ++closed;
    }
    EXPECT_EQ(closed, 5);
    // With all five days closed, the one session the teacher has cannot go anywhere.
    EXPECT_EQ(statusWith(model, {}), QStringLiteral("INFEASIBLE"));
}

// ---- Lecture profiles ----

class CompilerLectureProfileTest : public ModelCompilerTest {
protected:
    // The profile starts with no lecture attached. Lectures join it through profiled, and tests
    // change its items afterwards, which takes effect at the next compile.
    void SetUp() override
    {
        ModelCompilerTest::SetUp();
        profile = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("L")));
    }

    GroupLecture* profiled(StudentGroup& target, const QString& name, int sessions)
    {
        GroupLecture* lecture = lectureIn(target, name, sessions);
        lecture->setLectureProfile(profile);
        return lecture;
    }

    // The candidate pairs of the first two sessions of the lecture with a not-both clause, as
    // ((day, slot), (day, slot)).
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> forbiddenPlaces(GroupLecture* lecture)
    {
        // Compiles anew on every call, so a test can change the profile and call again. Indices
        // are turned into days and slots, which keeps expected values independent of the number of
        // candidates.
        const CompiledModel model = ModelCompiler().compile(*school);
        const CompiledSession& a = compiledOf(model, lecture->sessions()[0]);
        const CompiledSession& b = compiledOf(model, lecture->sessions()[1]);
        std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> places;
        for (const auto& [i, j] : forbiddenPairs(model, a, b)) {
            places.insert(
                {{a.candidates[i].day, a.candidates[i].slotIndex}, {b.candidates[j].day, b.candidates[j].slotIndex}});
        }
        return places;
    }

    LectureProfile* profile = nullptr;
};

TEST_F(CompilerLectureProfileTest, MinimumDaysBetweenSessions)
{
    shrinkWeek(1);
    GroupLecture* maths = profiled(*group, QStringLiteral("Maths"), 2);
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> sameDay;
    for (int day = 0; day < 5; ++day)
        sameDay.insert({{day, 0}, {day, 0}});  // the day spread of one lecture

    // A distance of one day asks no more than the day spread does already, so the forbidden pairs
    // do not change.
    profile->minDaysBetweenSessionsItem().setValue(1);
    EXPECT_EQ(forbiddenPlaces(maths), sameDay);

    profile->minDaysBetweenSessionsItem().setValue(2);
    auto expected = sameDay;
    // Neighbouring days are added in both orders because the two sessions are distinct: day 1 with
    // day 2 and day 2 with day 1 are separate pairs.
    for (int day = 0; day + 1 < 5; ++day) {
        expected.insert({{day, 0}, {day + 1, 0}});
        expected.insert({{day + 1, 0}, {day, 0}});
    }
    EXPECT_EQ(forbiddenPlaces(maths), expected);

    // The item still holds the value 2, so going back to the plain day spread is the effect of the
    // switch.
    profile->minDaysBetweenSessionsItem().setEnabled(false);
    EXPECT_EQ(forbiddenPlaces(maths), sameDay);
}

TEST_F(CompilerLectureProfileTest, SessionDistanceWrapsAroundTheWeek)
{
    GroupLecture* maths = profiled(*group, QStringLiteral("Maths"), 2);
    // Places count through the week as day x 8 + slot, from 0 to 39. A value of 1 forbids
    // neighbours: 7 and 8 across a night, and 39 and 0 around the end of the week. Places 14 and
    // 16 are two apart and allowed.
    profile->sessionDistanceItem().setValue(1);
    const auto forbidden = forbiddenPlaces(maths);
    // The last slot of the fifth day and the first slot of the first day are one apart.
    EXPECT_TRUE(forbidden.contains({{4, 7}, {0, 0}}));
    EXPECT_TRUE(forbidden.contains({{0, 0}, {4, 7}}));
    // Neighbours across a night too; two apart is allowed.
    EXPECT_TRUE(forbidden.contains({{0, 7}, {1, 0}}));
    EXPECT_FALSE(forbidden.contains({{1, 6}, {2, 0}}));
}

// Sessions of a lecture never share a day, so "two of them too close" is "two in one window":
// one at-most-one set per window of days, or of slots around the week, in place of the pairs.
TEST_F(CompilerLectureProfileTest, SpacingRulesAreOneSetPerWindow)
{
    profiled(*group, QStringLiteral("Maths"), 4);
    const int weekSlots = week().getDays() * week().getNumSlots(0);
    // The baseline already has the profile attached but no spacing rule set, so each difference
    // below counts the sets of one rule.
    const int plain = ModelCompiler().compile(*school).proto().constraints_size();
    profile->minDaysBetweenSessionsItem().setValue(2);
    // A minimum of two days needs windows of two neighbouring days, and five days have 5 - 1 = 4
    // of them. These do not wrap around.
    EXPECT_EQ(ModelCompiler().compile(*school).proto().constraints_size() - plain, week().getDays() - 1);
    profile->minDaysBetweenSessionsItem().setEnabled(false);
    profile->sessionDistanceItem().setValue(3);
    // The slot distance does wrap around, so a window starts at every one of the 5 x 8 = 40 slots.
    EXPECT_EQ(ModelCompiler().compile(*school).proto().constraints_size() - plain, weekSlots);
}

TEST_F(CompilerLectureProfileTest, PreferredTimeOfDayCostsTheOtherHalf)
{
    shrinkWeek(8);
    GroupLecture* maths = profiled(*group, QStringLiteral("Maths"), 1);
    // Without a morning end (no lunch to derive it from) the preference is skipped.
    profile->preferredTimeOfDay = QStringLiteral("morning");
    ASSERT_FALSE(profile->getMorningEnd().has_value());
    EXPECT_FALSE(ModelCompiler().compile(*school).proto().has_objective());
    profile->setValue(QStringLiteral("morningEnd"), QStringLiteral("12:00"));
    profile->setAfternoonStart(KTTime::fromMinutes(780));
    // The odd capitals show that the text is compared without regard to case, and "evening" that a
    // value other than morning is treated like afternoon.
    struct Case {
        const char* text;
        bool morning;
    };
    for (const Case& c : {Case{"MoRnInG", true}, Case{"afternoon", false}, Case{"evening", false}}) {
        SCOPED_TRACE(c.text);
        profile->preferredTimeOfDay = QString::fromLatin1(c.text);
        profile->ensureTimeBoundaries();
        ASSERT_TRUE(profile->getMorningEnd().has_value());
        // Read back from the profile after the boundaries were settled, so the expected set
        // follows the value the compiler sees.
        const int morningEnd = profile->getMorningEnd()->minutes();
        const CompiledModel model = ModelCompiler().compile(*school);
        const CompiledSession& session = compiledOf(model, maths->sessions().front());
        std::set<int> costly;
        for (int i = 0; i < model.proto().objective().vars_size(); ++i) {
            EXPECT_EQ(model.proto().objective().coeffs(i), 3);
            costly.insert(model.proto().objective().vars(i));
        }
        std::set<int> expected;
        for (std::size_t j = 0; j < session.candidates.size(); ++j) {
            // Collects the half that was not asked for. With a morning end at 720, a wish for the
            // morning makes starts from 720 on costly, and the other wishes make starts before 720
            // costly. A start exactly at the boundary is not morning.
            if ((session.candidates[j].startMinute < morningEnd) != c.morning)
                expected.insert(session.vars[j]);
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(costly, expected);
    }
}

TEST_F(CompilerLectureProfileTest, ConsecutiveDaysWindowsSlideOverTheWeek)
{
    shrinkWeek(1);
    profiled(*group, QStringLiteral("Maths"), 3);
    // Counts the linear constraints of a fresh compile, which in this set-up are the windows
    // alone.
    const auto linearCount = [this] {
        const CompiledModel model = ModelCompiler().compile(*school);
        int count = 0;
        for (const cpsat::ConstraintProto& constraint : model.proto().constraints())
            count += constraint.has_linear() ? 1 : 0;
        return count;
    };
    // A maximum of 2 means that three days in a row may not all be used, so windows are three days
    // long and 5 - 3 + 1 = 3 of them fit. A maximum of 4 needs all five days and gives one window.
    profile->maxConsecutiveDaysItem().setValue(2);
    EXPECT_EQ(linearCount(), 3);  // windows from days 0, 1 and 2
    profile->maxConsecutiveDaysItem().setValue(4);
    EXPECT_EQ(linearCount(), 1);  // one window: days 0 to 4
}

TEST_F(CompilerLectureProfileTest, LecturesSharingAProfileAreNotRelated)
{
    shrinkWeek(1);
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    GroupLecture* maths = profiled(*group, QStringLiteral("Maths"), 1);
    GroupLecture* art = profiled(*other, QStringLiteral("Art"), 1);
    // A profile is a set of rules applied to each lecture separately. If it were applied across
    // lectures, the same and neighbouring days of Maths and Art would be forbidden here.
    profile->minDaysBetweenSessionsItem().setValue(2);
    const CompiledModel model = ModelCompiler().compile(*school);
    EXPECT_TRUE(
        forbiddenPairs(model, compiledOf(model, maths->sessions().front()), compiledOf(model, art->sessions().front()))
            .empty());
}

// Both lectures keep two days between their sessions, and each counts the session they share.
TEST_F(CompilerLectureProfileTest, ASharedSessionCountsInTheProfileOfEveryLectureListingIt)
{
    shrinkWeek(1);
    StudentGroup* other = newGroup(QStringLiteral("1B"));
    GroupLecture* maths = profiled(*group, QStringLiteral("Maths"), 2);
    GroupLecture* art = profiled(*other, QStringLiteral("Art"), 1);
    Session* shared = maths->sessions()[0];
    Session* ownArt = art->sessions()[0];
    // Art now has two sessions, its own and the shared one, so the minimum distance has something
    // to act on in both lectures.
    art->addSessionID(QString::number(shared->id));
    profile->minDaysBetweenSessionsItem().setValue(2);
    const CompiledModel model = ModelCompiler().compile(*school);
    std::set<std::pair<int, int>> tooClose;
    for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 5; ++b) {
            // Five pairs on the same day and eight on neighbouring days, 13 in all, are expected
            // for each lecture.
            if (std::abs(a - b) < 2)
                tooClose.emplace(a, b);
        }
    }
    for (const Session* own : {maths->sessions()[1], ownArt}) {
        SCOPED_TRACE(own == ownArt ? "Art" : "Maths");
        EXPECT_EQ(forbiddenPairs(model, compiledOf(model, shared), compiledOf(model, own)), tooClose);
    }
}

// ---- Adjacency ----

class CompilerAdjacencyTest : public ModelCompilerTest {
protected:
    void SetUp() override
    {
        ModelCompilerTest::SetUp();
        teacher = addProfessor(QStringLiteral("Ada"));
        StudentGroup* second = newGroup(QStringLiteral("1B"));
        StudentGroup* third = newGroup(QStringLiteral("1C"));
        sessions = {lectureIn(*group, QStringLiteral("A"), 1, teacher)->sessions().front(),
            lectureIn(*second, QStringLiteral("B"), 1, teacher)->sessions().front(),
            lectureIn(*third, QStringLiteral("C"), 1, teacher)->sessions().front()};
        profile = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
        teacher->setProfileID(QString::number(profile->id));
    }

    // The status with session i forced to the (day, slot) places[i].
    QString statusAt(const std::vector<std::pair<int, int>>& places)
    {
        const CompiledModel model = ModelCompiler().compile(*school);
        EXPECT_TRUE(everyDomainIsValid(model.proto()));
        std::vector<int> forced;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const CompiledSession& compiled = compiledOf(model, sessions[i]);
            for (std::size_t j = 0; j < compiled.candidates.size(); ++j) {
                if (compiled.candidates[j].day == places[i].first
                    && compiled.candidates[j].slotIndex == places[i].second)
                    forced.push_back(compiled.vars[j]);
            }
        }
        // A place that is no longer a candidate would be skipped without notice, and the solver
        // would then answer a looser question. The count makes sure each requested place was
        // really forced.
        EXPECT_EQ(forced.size(), places.size());
        return statusWith(model, forced);
    }

    Professor* teacher = nullptr;
    ProfessorProfile* profile = nullptr;
    std::vector<Session*> sessions;
};

TEST_F(CompilerAdjacencyTest, NoGapsAllowsABreakBetweenSessions)
{
    profile->setMaxGaps(0);
    // Slot 1 lies empty between two sessions and is a gap. The third session is put on day 1,
    // where it plays no part. Once slot 1 is a break, the same arrangement has no gap.
    EXPECT_EQ(statusAt({{0, 0}, {0, 2}, {1, 0}}), QStringLiteral("INFEASIBLE"));
    EXPECT_EQ(statusAt({{0, 0}, {0, 1}, {1, 0}}), QStringLiteral("OPTIMAL"));
    week().setSlotType(0, 1, TimeCollection::kBreakSlot);
    EXPECT_EQ(statusAt({{0, 0}, {0, 2}, {1, 0}}), QStringLiteral("OPTIMAL"));
}

TEST_F(CompilerAdjacencyTest, CompactSessionsAloneAddsNothing)
{
    // Without a limit on gaps the flag must bring in neither gap variables nor a cost.
    profile->compactSessions = true;
    const CompiledModel model = ModelCompiler().compile(*school);
    const QString gap = QStringLiteral("p%1h_d").arg(teacher->id);
    for (const QString& name : variableNames(model.proto()))
        EXPECT_FALSE(name.startsWith(gap)) << name.toStdString();
    EXPECT_FALSE(model.proto().has_objective());
}

TEST_F(CompilerAdjacencyTest, ContinuousSessionsEndAtABreakOrAHole)
{
    profile->setMaxContinuousSessions(2);
    // Slots 1, 2 and 3 form a run of three, above the limit of 2. In the next line the empty slot
    // 2 splits the day into runs of two and one.
    EXPECT_EQ(statusAt({{0, 1}, {0, 2}, {0, 3}}), QStringLiteral("INFEASIBLE"));
    EXPECT_EQ(statusAt({{0, 0}, {0, 1}, {0, 3}}), QStringLiteral("OPTIMAL"));
    // A break ends the run: two sessions, the break, then the third.
    week().setSlotType(0, 3, TimeCollection::kBreakSlot);
    EXPECT_EQ(statusAt({{0, 1}, {0, 2}, {0, 4}}), QStringLiteral("OPTIMAL"));
}

TEST_F(CompilerAdjacencyTest, LunchPauseStaysFreeWhenWorkingOnBothSides)
{
    // Lunch range 12:00-13:00 (slot 4) with a 45-minute pause.
    school->lunchPause = 45;
    profile->setLunchRangeStart(KTTime::fromMinutes(720));
    profile->setLunchRangeEnd(KTTime::fromMinutes(780));
    profile->setMaxGaps(8);  // any hard rule lets the lunch rule in
    // Slots 3 and 5 put work on both sides of the range, and slot 4 fills all 60 minutes of it, so
    // the 45-minute pause has no room.
    EXPECT_EQ(statusAt({{0, 3}, {0, 4}, {0, 5}}), QStringLiteral("INFEASIBLE"));
    // Working only in the morning, the professor may teach through the lunch range.
    EXPECT_EQ(statusAt({{0, 2}, {0, 3}, {0, 4}}), QStringLiteral("OPTIMAL"));
    // Working on both sides with the lunch range free is fine.
    EXPECT_EQ(statusAt({{0, 2}, {0, 3}, {0, 5}}), QStringLiteral("OPTIMAL"));
}

TEST_F(CompilerAdjacencyTest, DailyStayCountsTheSpan)
{
    // The value acts in minutes. Slots 0 to 3 span 08:00 to 12:00, exactly 240; with slot 4 the
    // span is 300. The empty slots between count too, so it is the span and not the teaching time
    // that is limited.
    profile->setMaxDailyPermanenceHours(240);
    EXPECT_EQ(statusAt({{0, 0}, {0, 3}, {1, 0}}), QStringLiteral("OPTIMAL"));
    EXPECT_EQ(statusAt({{0, 0}, {0, 4}, {1, 0}}), QStringLiteral("INFEASIBLE"));
}

// Two of the teacher's sessions are locked where they already break the rule: the open one may go
// where it makes things no worse, never where it makes them worse, and the model stays solvable.
TEST_F(CompilerAdjacencyTest, LockedSessionsBreakingARuleAloneLeaveTheRestToIt)
{
    // One rule for each row: how to set it, where the two locked sessions stand, and which result
    // is expected for the open session at each place tried.
    struct Row {
        const char* rule;
        std::function<void(ProfessorProfile&, School&)> set;
        std::pair<int, int> locked[2];
        std::vector<std::pair<std::pair<int, int>, const char*>> open;
    };
    // The locked pair breaks the limit by itself in each row. For gaps, slot 1 fills the hole and
    // day 1 leaves it as it is, but slot 4 adds another at slot 3. For continuous, slot 2
    // lengthens the run to three, while slot 4 starts a separate one. For the stays, slot 1 lies
    // inside the existing span and slot 4 widens it; in the weekly row, a session on day 1 adds to
    // the total.
    const std::vector<Row> rows{
        {"gaps", [](ProfessorProfile& p, School&) { p.setMaxGaps(0); }, {{0, 0}, {0, 2}},
            {{{0, 1}, "OPTIMAL"}, {{1, 0}, "OPTIMAL"}, {{0, 4}, "INFEASIBLE"}}},
        {"continuous", [](ProfessorProfile& p, School&) { p.setMaxContinuousSessions(1); }, {{0, 0}, {0, 1}},
            {{{0, 2}, "INFEASIBLE"}, {{0, 4}, "OPTIMAL"}}},
        {"daily stay", [](ProfessorProfile& p, School&) { p.setMaxDailyPermanenceHours(60); }, {{0, 0}, {0, 2}},
            {{{0, 1}, "OPTIMAL"}, {{1, 0}, "OPTIMAL"}, {{0, 4}, "INFEASIBLE"}}},
        {"weekly stay", [](ProfessorProfile& p, School&) { p.setMaxPermanenceHours(1); }, {{0, 0}, {0, 2}},
            {{{0, 1}, "OPTIMAL"}, {{1, 0}, "INFEASIBLE"}}},
        {"lunch",
            [](ProfessorProfile& p, School& owner) {
                // The range from 660 to 780 is exactly slots 3 and 4, and the locked sessions fill
                // both. No pause can be had that day whatever the open session does, so each place
                // tried must stay allowed, even on either side of the range.
                owner.lunchPause = 45;
                p.setLunchRangeStart(KTTime::fromMinutes(660));
                p.setLunchRangeEnd(KTTime::fromMinutes(780));
                p.setMaxGaps(8);
            },
            {{0, 3}, {0, 4}}, {{{0, 6}, "OPTIMAL"}, {{1, 0}, "OPTIMAL"}, {{0, 2}, "OPTIMAL"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        for (int i = 0; i < 2; ++i)
            test::place(*sessions[i], row.locked[i].first, row.locked[i].second, SessionStatus::locked);
        // All rows share one school, so each gets a new profile and the teacher is pointed to it;
        // the limits of the previous row stay behind with its profile. The lunch pause, which
        // belongs to the school, is set in the last row only.
        ProfessorProfile* own = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("R")));
        row.set(*own, *school);
        teacher->setProfileID(QString::number(own->id));
        const CompiledModel model = ModelCompiler().compile(*school);
        EXPECT_TRUE(everyDomainIsValid(model.proto()));
        ASSERT_EQ(model.sessions.size(), 1u);
        // Asked with nothing forced first: a rule already broken by locked sessions must not make
        // the whole model impossible.
        EXPECT_EQ(statusWith(model, {}), QStringLiteral("OPTIMAL"));
        const CompiledSession& open = model.sessions.front();
        for (const auto& [place, status] : row.open) {
            int forced = -1;
            for (std::size_t j = 0; j < open.candidates.size(); ++j) {
                if (open.candidates[j].day == place.first && open.candidates[j].slotIndex == place.second)
                    forced = open.vars[j];
            }
            // The check is needed because -1 is a literal too, the negation of variable 0, and the
            // solver would accept it and answer another question.
            ASSERT_GE(forced, 0);
            EXPECT_EQ(statusWith(model, {forced}), QString::fromLatin1(status))
                << "open session at day " << place.first << " slot " << place.second;
        }
    }
}

TEST_F(CompilerAdjacencyTest, PeakOnlyWhenSessionsCanFallOnSeveralDays)
{
    // The days are balanced through the peak variable, which matters only if the sessions can be
    // spread in more than one way over the days.
    profile->setMaxGaps(3);
    profile->balancedDays = true;
    const QString peak = QStringLiteral("p%1_peak").arg(teacher->id);
    EXPECT_TRUE(variableNames(ModelCompiler().compile(*school).proto()).contains(peak));
    for (Session* session : sessions) {
        // The wishes belong to the group lecture, while a session hands out its lecture as a more
        // general type, hence the cast.
        Wisher* wishes = dynamic_cast<GroupLecture*>(session->getLecture())->getWisher();
        for (int day = 1; day < 5; ++day) {
            for (int slot = 0; slot < 8; ++slot)
                wishes->setWish(day, slot, WishValue::impossible);
        }
    }
    // With days 1 to 4 impossible, everything falls on day 0. There is nothing left to balance, so
    // the peak variable must be gone although the flag is still set.
    EXPECT_FALSE(variableNames(ModelCompiler().compile(*school).proto()).contains(peak));
}

}  // namespace
}  // namespace kt
