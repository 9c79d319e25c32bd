/*
 * Checks the model behind the fix-sessions panel against the small school that the fixture builds
 * anew for each test. A test first shapes the school (lunch slots, options, teachers, places),
 * then asks for a model of one entity such as a group, teacher, room or meeting, and compares what
 * the model answers with hand-worked values. Reading and editing meet in two shared places: the
 * school's sessions, and the per-document maps that remember where virtual sessions were put.
 * Where the school changes after the model was made, the test depends on a notification, a refresh
 * or a reload to bring the model up to date. Edits are judged both by the state of the session and
 * by the change records the document holds afterwards.
 */
#include "kt01/fix_sessions/fix_sessions_model.h"

#include <gtest/gtest.h>

#include "fix_sessions_fixture.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/meeting_session.h"

namespace kt::test {
namespace {

// Keeps the order of the model's sources, so one equality check covers which sources there are,
// how they are sorted and the name each is sorted under.
QStringList sortNames(const FixSessionsModel& model)
{
    QStringList names;
    for (const KTObject* source : model.sources())
        names << model.sourceSortName(*source);
    return names;
}

// Comparing ids instead of pointers makes a failed check print numbers that can be matched to
// sessions, and it still checks the order.
std::vector<qint64> idsOf(const std::vector<Session*>& sessions)
{
    std::vector<qint64> ids;
    for (const Session* session : sessions)
        ids.push_back(session->id);
    return ids;
}

// Lengths are counted in slots and keep the order of the sessions. No sessions give an empty list,
// which is the expected value of one distribution case below.
std::vector<int> lengthsOf(const std::vector<Session*>& sessions)
{
    std::vector<int> lengths;
    for (const Session* session : sessions)
        lengths.push_back(session->getLength());
    return lengths;
}

using FixSessionsSources = FixSessionsFixture;

TEST_F(FixSessionsSources, AGroupsSourcesAreSortedWithBreakAndLunchUnderTheirWords)
{
    // The lower-case name shows that sorting ignores case: by plain character codes "art" would
    // come after "Physics", but it is expected first.
    addLecture(QStringLiteral("art"), 1);
    auto model = modelFor(*groupA);

    // Break and Lunch are stored under other names but sort as the words "Break" and "Lunch".
    EXPECT_EQ(sortNames(*model),
        (QStringList{QStringLiteral("art"), QStringLiteral("Break"), QStringLiteral("Lunch"), QStringLiteral("Maths"),
            QStringLiteral("Physics")}));
    // No source has been chosen yet, so this is the model's own starting selection.
    EXPECT_EQ(model->selectedSource(), model->sources().front());
}

TEST_F(FixSessionsSources, AnOptionalLectureTheGroupDoesNotTakeIsNoSource)
{
    physics->optional = true;
    // Taking an optional lecture is stored on each group's own lecture, so the same course lecture
    // can be a source for B and not for A.
    lectureOf(*groupA, *physics)->setDoOptional(false);
    lectureOf(*groupB, *physics)->setDoOptional(true);

    // Makes sure that Physics is absent from a list that has entries; an empty list would pass the
    // next check for the wrong reason.
    EXPECT_FALSE(modelFor(*groupA)->getSources().empty());
    EXPECT_FALSE(sortNames(*modelFor(*groupA)).contains(QStringLiteral("Physics")));
    EXPECT_TRUE(sortNames(*modelFor(*groupB)).contains(QStringLiteral("Physics")));
}

TEST_F(FixSessionsSources, ATeacherSeesTheLecturesItTeachesAndTheKeyNamesThePanel)
{
    auto model = modelFor(*ada);
    GroupLecture* adaMaths = lectureOf(*groupA, *maths);

    ASSERT_EQ(model->sources(), (std::vector<KTObject*>{adaMaths}));
    // The key joins the lecture's id with the id of the entity being viewed, so the same lecture
    // gets different keys in a teacher's and a group's panel. With lecture id 12 and teacher id 5
    // it would read GroupSimpleLecture_12_CTX:5.
    EXPECT_EQ(
        model->getSourceKey(*adaMaths), QStringLiteral("GroupSimpleLecture_%1_CTX:%2").arg(adaMaths->id).arg(ada->id));
    EXPECT_EQ(idsOf(model->allSessions()), idsOf(adaMaths->sessions()));
}

TEST_F(FixSessionsSources, ATeacherOfOneSubLectureSeesEverySessionOfTheMultiLecture)
{
    GroupMultiLecture* multi = addLanguages();
    ASSERT_NE(multi, nullptr);
    // Ada is put on the last option alone, yet the checks below expect the sessions of the whole
    // multi-lecture. Options share those sessions, so a teacher of one option is busy in them.
    ASSERT_TRUE(multi->subLectures().back()->setProfessor(*ada));
    ASSERT_FALSE(multi->getSessions().empty());

    auto model = modelFor(*ada);

    for (Session* session : multi->getSessions()) {
        // A count of exactly one catches a session that is missing as well as one listed twice,
        // once through the option and once through the multi-lecture.
        EXPECT_EQ(std::count(model->allSessions().begin(), model->allSessions().end(), session), 1);
        EXPECT_EQ(model->multiLectureOfSession().at(session->id), multi);
    }
    // Ada's own Maths sessions are listed once each, before them.
    EXPECT_EQ(model->allSessions().front(), sessionOf(*groupA, *maths, 0));
    // The 3 is the weekly load of Maths, which Ada teaches to group A in the fixture.
    EXPECT_EQ(model->allSessions().size(), 3 + multi->getSessions().size());
}

TEST_F(FixSessionsSources, AMeetingAndAGroupLectureAreTheirOwnSource)
{
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    GroupLecture* physicsA = lectureOf(*groupA, *physics);

    // These entities have no list of lectures to choose from, so the panel offers the entity
    // itself as its single source.
    EXPECT_EQ(modelFor(*staff)->sources(), (std::vector<KTObject*>{staff}));
    EXPECT_EQ(modelFor(*physicsA)->sources(), (std::vector<KTObject*>{physicsA}));
}

TEST_F(FixSessionsSources, PlacedAndUnplacedFollowTheSelectedSource)
{
    place(*sessionOf(*groupA, *maths, 0), 1, 2, SessionStatus::fixed);
    auto model = modelFor(*groupA);
    model->selectSource(lectureOf(*groupA, *maths));

    // One of the three Maths sessions was placed before the model was made, so the second and
    // third remain, in the order of the lecture.
    EXPECT_EQ(idsOf(model->unplacedSessions()),
        (std::vector<qint64>{sessionOf(*groupA, *maths, 1)->id, sessionOf(*groupA, *maths, 2)->id}));
    EXPECT_TRUE(
        std::count(model->placedSessions().begin(), model->placedSessions().end(), sessionOf(*groupA, *maths, 0)));
    // The count is asked for a source that is not selected: both weekly Physics sessions are still
    // unplaced although Maths is the current choice.
    EXPECT_EQ(model->unplacedCountFor(*lectureOf(*groupA, *physics)), 2);
}

TEST_F(FixSessionsSources, AfterAReloadWithoutTheSelectedSourceTheFirstIsSelected)
{
    auto model = modelFor(*groupA);
    model->selectSource(lectureOf(*groupA, *physics));
    // The selected lecture stops being a source behind the model's back. Without the fallback
    // after the reload, the selection would point at something missing from the list.
    physics->optional = true;
    lectureOf(*groupA, *physics)->setDoOptional(false);

    model->loadData();

    EXPECT_EQ(model->selectedSource(), model->sources().front());
}

// ---- Virtual sessions ----

class FixSessionsVirtual : public FixSessionsFixture {
protected:
    // A lecture of Year 1 taken by a group of its own, whose group lecture has no real session.
    GroupLecture* lectureWithoutSessions(const std::vector<int>& distribution, int perWeek)
    {
        CourseLecture* lecture = addLecture(QStringLiteral("Drama"), perWeek);
        // An empty distribution means that the lecture keeps whatever its weekly load set up,
        // which is how the later tests reach the cases without a distribution.
        if (!distribution.empty())
            lecture->updateDistribution(distribution);
        // Adding a lecture to the course also gives its groups a group lecture, so it can be
        // looked up at once.
        GroupLecture* drama = lectureOf(*groupA, *lecture);
        for (Session* session : drama->sessions())
            drama->removeSession(*session);
        return drama;
    }
};

TEST_F(FixSessionsVirtual, TheDistributionGivesTheMissingSessionsAndTheirLengths)
{
    struct Case {
        std::vector<int> distribution;
        int realSessions;
        std::vector<int> expectedLengths;
    };
    // The real sessions use up the distribution from its front, and the rest become virtual. With
    // {2, 1, 1} and one real session, the 2 is taken and lengths 1 and 1 remain. With {2, 2} and
    // three real sessions there are more than needed, so the result is empty and not a negative
    // count. With no real session the whole of {3, 2} is made.
    const std::vector<Case> cases = {
        {{2, 1, 1}, 1, {1, 1}},
        {{2, 2}, 3, {}},
        {{3, 2}, 0, {3, 2}},
    };
    for (const Case& c : cases) {
        GroupLecture* drama = lectureWithoutSessions(c.distribution, static_cast<int>(c.distribution.size()));
        auto model = modelFor(*groupA);
        // The same Maths session is repeated to reach the wanted number. It does not belong to the
        // Drama lecture, so the expected results rest on how many sessions are passed in.
        std::vector<Session*> real(static_cast<std::size_t>(c.realSessions), sessionOf(*groupA, *maths, 0));
        const std::vector<Session*> created = model->generateVirtualSessions(*drama, real);
        EXPECT_EQ(lengthsOf(created), c.expectedLengths) << c.realSessions;
        for (std::size_t i = 0; i < created.size(); ++i) {
            // Virtual ids are negative and derived from the lecture: for lecture id 12 the first
            // is -12100 and the second -12101. The same lecture therefore gets the same ids again
            // when its sessions are regenerated, which lets the maps find them.
            EXPECT_EQ(created[i]->id, -(drama->id * 1000 + 100 + static_cast<qint64>(i)));
            EXPECT_EQ(created[i]->getParentLecture(), drama);
            EXPECT_FALSE(created[i]->isScheduled());
            EXPECT_EQ(created[i]->getStatus(), SessionStatus::free);
            // A virtual session belongs to the panel and is not registered in the school, so a
            // lookup by id must fail there.
            EXPECT_EQ(school->findSessionById(QString::number(created[i]->id)), nullptr);
        }
    }
}

TEST_F(FixSessionsVirtual, WithoutDistributionOrWeeklyCountTheDaysDecide)
{
    GroupLecture* drama = lectureWithoutSessions({}, 0);
    auto model = modelFor(*groupA);
    // The fallback count comes from the days of the model's own week, so the five one-slot
    // sessions expected below hold only if this is the default week.
    ASSERT_EQ(model->timeCollection(), week);

    EXPECT_EQ(lengthsOf(model->generateVirtualSessions(*drama, {})), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(FixSessionsVirtual, AtMostAHundredAreMade)
{
    GroupLecture* drama = lectureWithoutSessions({}, 0);
    // Seven days instead of five, so that the fallback count at the end cannot be confused with
    // the default week.
    week->initialize(7);
    auto model = modelFor(*groupA);
    ASSERT_EQ(model->timeCollection()->getDays(), 7);
    // 250 expected sessions come from a distribution of 250 one-slot entries.
    CourseLecture* many = addLecture(QStringLiteral("Many"), 250);
    GroupLecture* manyA = lectureOf(*groupA, *many);

    // An empty list of real sessions is passed, so the whole weekly load of 250 counts as missing
    // and the limit has to cut it down.
    const std::vector<Session*> created = model->generateVirtualSessions(*manyA, {});
    const std::vector<Session*> none = model->generateVirtualSessions(*drama, {});

    ASSERT_EQ(created.size(), 100u);
    // With 100 sessions the ids run from 100 to 199 above a thousand times the lecture id. Two
    // lectures therefore cannot produce the same virtual id; a higher limit would have to keep
    // each lecture inside its own block of a thousand.
    EXPECT_EQ(created.front()->id, -(manyA->id * 1000 + 100));
    EXPECT_EQ(created.back()->id, -(manyA->id * 1000 + 199));
    // The limit does not touch a small count: this lecture has neither distribution nor weekly
    // load, so it gets one session for each of the seven days.
    EXPECT_EQ(none.size(), 7u);
}

TEST_F(FixSessionsVirtual, TheMapsFollowDropFixUnfixFreeScheduleAndTimeChanges)
{
    GroupLecture* drama = lectureWithoutSessions({}, 2);
    auto model = modelFor(*groupA);
    model->selectSource(drama);
    // The maps are read by source key and session id together, so the key is taken once here for
    // the checks below.
    const QString key = model->getSourceKey(*drama);
    ASSERT_EQ(model->unplacedSessions().size(), 2u);
    Session* first = model->unplacedSessions().front();
    // The id is kept because the later steps look the session up again by it instead of relying on
    // a pointer from before an edit or reload.
    const qint64 id = first->id;

    // A virtual session has no place in the school, so dropping it at day 1, slot 3 is remembered
    // in the maps, and the unplaced count goes from two to one.
    ASSERT_TRUE(model->onSessionDropped(*first, 1, 3).done);
    EXPECT_EQ(model->virtualMaps().locationOf(key, id), (std::pair{1, 3}));
    ASSERT_NE(model->findShownSession(id), nullptr);
    EXPECT_EQ(model->findShownSession(id)->day, 1);
    EXPECT_EQ(model->unplacedSessions().size(), 1u);

    // Another panel of the same entity and document shows it where it was put.
    auto other = modelFor(*groupA);
    other->selectSource(drama);
    ASSERT_NE(other->findShownSession(id), nullptr);
    EXPECT_EQ(other->findShownSession(id)->hour, 3);

    ASSERT_TRUE(model->fix(*model->findShownSession(id)).done);
    // 0 is the stored value of the fixed status, the same number that the change records use for
    // it.
    EXPECT_EQ(model->virtualMaps().statusOf(key, id), 0);
    // The reload shows that the status comes back from the maps and does not just linger on the
    // session object.
    model->loadData();
    EXPECT_EQ(model->findShownSession(id)->getStatus(), SessionStatus::fixed);

    ASSERT_TRUE(model->unfix(*model->findShownSession(id)).done);
    // Unfixing erases the status entry but leaves the location, so the session stays on the grid
    // as a free one.
    EXPECT_EQ(model->virtualMaps().statusOf(key, id), std::nullopt);
    EXPECT_EQ(model->virtualMaps().locationOf(key, id), (std::pair{1, 3}));

    ASSERT_TRUE(model->freeRemove(*model->findShownSession(id)).done);
    // Removing erases the location too, and the session is counted among the two unplaced ones
    // again.
    EXPECT_EQ(model->virtualMaps().locationOf(key, id), std::nullopt);
    EXPECT_EQ(model->unplacedSessions().size(), 2u);

    ASSERT_TRUE(model->onSessionDropped(*model->unplacedSessions().front(), 2, 0).done);
    // A change of the schedule can make remembered slots meaningless, so the model drops the
    // virtual locations and both sessions become unplaced.
    model->onDataChanged(DataChange(ChangeType::updated, QStringLiteral("schedule")));
    EXPECT_TRUE(model->virtualMaps().locations.empty());
    EXPECT_EQ(model->unplacedSessions().size(), 2u);

    // The session is dropped again because the step before emptied the maps; otherwise the next
    // checks would pass without the start hour having any effect.
    ASSERT_TRUE(model->onSessionDropped(*model->unplacedSessions().front(), 2, 0).done);
    week->setStartHour(9);
    EXPECT_TRUE(model->virtualMaps().locations.empty());
    EXPECT_TRUE(other->virtualMaps().locations.empty());
}

TEST_F(FixSessionsVirtual, AnotherDocumentKeepsItsOwnMaps)
{
    auto model = modelFor(*groupA);
    DataEnvironment second(QStringLiteral("/docs/other.ktt"), std::make_unique<School>(QStringLiteral("Other")));
    // The key and id are arbitrary. The entry just has to exist in the first document's maps so
    // that its absence from the second means something.
    model->virtualMaps().recordLocation(QStringLiteral("k"), -7100, 0, 0);

    EXPECT_TRUE(VirtualSessionMaps::forDocument(second)->locations.empty());
    // The addresses are compared, because equal contents would not prove that the model and the
    // document use one shared object.
    EXPECT_EQ(VirtualSessionMaps::forDocument(*document).get(), &model->virtualMaps());
}

// ---- Rules ----

using FixSessionsRules = FixSessionsFixture;

TEST_F(FixSessionsRules, ALunchAtTheSameMinutesIsReservedForEveryPanel)
{
    addLunchAt(4);
    auto model = modelFor(*ada);
    // Ada's panel has no lunch of its own; the lunch belongs to the groups. Slot 4 of the default
    // week is 12:00 to 13:00, since one-hour slots start at 08:00.
    Session& mathsA = *sessionOf(*groupA, *maths, 0);

    EXPECT_TRUE(model->isReservedSlot(0, 4));
    EXPECT_FALSE(model->isReservedSlot(0, 3));
    EXPECT_FALSE(model->canAcceptDrop(mathsA, 2, 4));
    // The slot just before lunch is accepted, so the refusal above comes from the lunch and not
    // from the day or the session.
    EXPECT_TRUE(model->canAcceptDrop(mathsA, 2, 3));
}

TEST_F(FixSessionsRules, ALunchOfAnotherScheduleAtOtherMinutesDoesNotReserve)
{
    Json json = week->toJson();
    json["id"] = 0;
    json["startHour"] = 9;
    TimeCollection* late = school->addTimeCollection(TimeCollection::fromJson(json));
    // 9 * 60 + 30 is 570 minutes, or 09:30, for day 0, the day whose slot 4 becomes lunch in the
    // next step. The slot index then equals the one checked in the default week while the minutes
    // differ, so a comparison by index alone would fail this test.
    late->moveStart(0, 9 * 60 + 30);
    late->setSlotType(0, 4, TimeCollection::kLunchSlot);
    Course* year2 = school->addCourse(std::make_unique<Course>(QStringLiteral("Year 2")));
    year2->setTimeCollection(late);
    school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("C")), year2);
    school->applyLunchBreakConstraints();
    auto model = modelFor(*ada);
    // The slot numbers below are meant in the default week; on the later schedule slot 4 would be
    // the lunch itself.
    ASSERT_EQ(model->timeCollection(), week);

    EXPECT_FALSE(model->isReservedSlot(0, 4));
    EXPECT_TRUE(model->canAcceptDrop(*sessionOf(*groupA, *maths, 0), 0, 4));
}

TEST_F(FixSessionsRules, ALongSessionMayNotRunAcrossLunch)
{
    addLunchAt(4);
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    mathsA.setLength(4);
    auto model = modelFor(*groupA);

    EXPECT_FALSE(model->canAcceptDrop(mathsA, 1, 2));  // slots 2..5 cross the lunch at 4
    EXPECT_TRUE(model->canAcceptDrop(mathsA, 1, 0));  // slots 0..3 end before it
    EXPECT_TRUE(model->canAcceptDrop(mathsA, 1, 5));
    // A refused drop must leave no trace: it returns a message for the user, the session stays
    // unplaced and the document gets no change record.
    const EditOutcome refused = model->onSessionDropped(mathsA, 1, 2);
    EXPECT_FALSE(refused.done);
    EXPECT_FALSE(refused.message.isEmpty());
    EXPECT_FALSE(mathsA.isScheduled());
    EXPECT_TRUE(sessionRecords().empty());
}

TEST_F(FixSessionsRules, ResourceConflictsNeedASharedTeacherOrRealRoom)
{
    auto model = modelFor(*groupA);
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    Session& physicsB = *sessionOf(*groupB, *physics, 0);
    place(mathsA, 0, 1, SessionStatus::fixed);
    place(physicsB, 0, 1, SessionStatus::fixed);
    // The two sessions share a time but belong to different groups, have no room yet, and Ada
    // teaches only one of them, so nothing is shared.
    EXPECT_FALSE(model->hasGlobalResourceConflict(mathsA));

    // The "any room" object is owned by this test and must outlive its use by both sessions, which
    // hold it until they are given R1 below. Sharing it is no conflict, because it does not stand
    // for one actual room.
    std::unique_ptr<RoomInstance> any = Room::any();
    mathsA.setAssignedRoom(any.get());
    physicsB.setAssignedRoom(any.get());
    mathsA.notifyListeners();
    physicsB.notifyListeners();
    EXPECT_FALSE(model->hasGlobalResourceConflict(mathsA));

    // A lecture session's own room field does not notify; the room dialogs notify afterwards.
    mathsA.setAssignedRoom(r1);
    physicsB.setAssignedRoom(r1);
    mathsA.notifyListeners();
    physicsB.notifyListeners();
    EXPECT_TRUE(model->hasGlobalResourceConflict(mathsA));
    // A new location reaches the model without an explicit notification, unlike the room
    // assignment above.
    physicsB.setLocation(0, 2);
    EXPECT_FALSE(model->hasGlobalResourceConflict(mathsA));
}

TEST_F(FixSessionsRules, ATeachersMeetingIsNoResourceConflictOfItsLecture)
{
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    staff->addProfessor(*ada);
    Session* meeting = school->addSession(std::make_unique<MeetingSession>());
    // Meeting and session are linked in both directions, from the session to the meeting and
    // through the meeting's list of ids, so that either side can find the other.
    meeting->setLecture(staff);
    staff->sessionIDs = {QString::number(meeting->id)};
    place(*meeting, 0, 1, SessionStatus::fixed);
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    place(mathsA, 0, 1, SessionStatus::fixed);
    auto model = modelFor(*ada);

    // Ada is in both at the same time, yet the meeting is left out of this check; the second half
    // of the test shows that another lecture does count.
    EXPECT_FALSE(model->hasGlobalResourceConflict(mathsA));
    // Two lectures of the same teacher at once are.
    Session& physicsA = *sessionOf(*groupA, *physics, 0);
    lectureOf(*groupA, *physics)->addProfessor(*ada);
    place(physicsA, 0, 1, SessionStatus::fixed);
    EXPECT_TRUE(model->hasGlobalResourceConflict(mathsA));
}

TEST_F(FixSessionsRules, TheCollisionTooltipListsOverlapsThenResourceConflicts)
{
    auto model = modelFor(*groupA);
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    Session& physicsA = *sessionOf(*groupA, *physics, 0);
    Session& physicsB = *sessionOf(*groupB, *physics, 0);
    place(mathsA, 0, 1, SessionStatus::fixed);
    // Placed on another day, so it can be passed as drawn on the grid without overlapping: the
    // tooltip has to filter the list by time and not print it as given.
    place(physicsA, 3, 1, SessionStatus::fixed);
    place(physicsB, 0, 1, SessionStatus::fixed);
    mathsA.setAssignedRoom(r1);
    physicsB.setAssignedRoom(r1);
    // The expected lines are built with the model's own description, so this test checks headings,
    // order and duplicates and leaves the wording of a line to the next test.
    const QString self = QStringLiteral("• ") + model->describeSession(mathsA);
    const QString other = QStringLiteral("• ") + model->describeSession(physicsB);

    // Only a resource conflict: the text still begins with the overlap heading and the session.
    EXPECT_EQ(model->getCollisionTooltip(mathsA, {&mathsA, &physicsA}, false),
        QStringList({QStringLiteral("Overlapping sessions:"), self, QStringLiteral("Resource conflicts:"), other})
            .join(QLatin1Char('\n')));
    // The overlapping session drawn on the grid is listed once, as an overlap.
    EXPECT_EQ(model->getCollisionTooltip(mathsA, {&mathsA, &physicsB}, true),
        QStringList({QStringLiteral("Overlapping sessions:"), self, other}).join(QLatin1Char('\n')));
    // With B's Physics on another day no overlap or shared room is left, so the last argument
    // alone decides between the sentence about a forbidden slot and no tooltip.
    physicsB.setLocation(2, 1);
    EXPECT_EQ(model->getCollisionTooltip(mathsA, {&mathsA}, true),
        QStringLiteral("This session is on a slot it may not occupy (break, lunch, or forbidden by preferences)."));
    EXPECT_EQ(model->getCollisionTooltip(mathsA, {&mathsA}, false), std::nullopt);
    // A session without a place has nothing to collide with, and this wins even when the slot is
    // reported as forbidden.
    mathsA.setLocation(-1, -1);
    EXPECT_EQ(model->getCollisionTooltip(mathsA, {&physicsA}, true), std::nullopt);
}

TEST_F(FixSessionsRules, ASessionIsDescribedByItsLectureTeachersAndRoom)
{
    auto model = modelFor(*groupA);
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    mathsA.setAssignedRoom(r1);
    const QString lecture = lectureOf(*groupA, *maths)->getDescription();
    ASSERT_FALSE(lecture.isEmpty());

    // The teacher is taken from the lecture and the room from the session itself; the parts are
    // joined in this order.
    EXPECT_EQ(model->describeSession(mathsA), lecture + QStringLiteral(" – Ada – [R1]"));
}

TEST_F(FixSessionsRules, TheMenuOffersWhatTheStatusAndConflictsAllow)
{
    auto model = modelFor(*groupA);
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    Session& mathsA2 = *sessionOf(*groupA, *maths, 1);
    // The refresh comes first so that the flags reflect the statuses and places set just before
    // the call.
    const auto entries = [&](Session& session) {
        model->refreshSessions();
        return FixSessionsModel::menuEntries(session, model->menuFlags(session));
    };
    // These entries close the menu in every case, so each check below adds only what comes before
    // them.
    const QStringList tail{QStringLiteral("divider"), QStringLiteral("properties")};

    place(mathsA, 0, 1, SessionStatus::locked);
    // A locked session can be neither freed nor fixed from this menu.
    EXPECT_EQ(entries(mathsA), tail);
    place(mathsA, 0, 1, SessionStatus::fixed);
    EXPECT_EQ(entries(mathsA), QStringList({QStringLiteral("unfix"), QStringLiteral("free")}) + tail);
    place(mathsA, 0, 1, SessionStatus::autolocated);
    EXPECT_EQ(entries(mathsA), QStringList({QStringLiteral("fix"), QStringLiteral("free")}) + tail);
    place(mathsA, 0, 1, SessionStatus::free);
    EXPECT_EQ(entries(mathsA), QStringList({QStringLiteral("fix"), QStringLiteral("free")}) + tail);
    // Another pinned session of the same lecture on that day, at any slot.
    place(mathsA2, 0, 5, SessionStatus::fixed);
    EXPECT_EQ(entries(mathsA), QStringList({QStringLiteral("free")}) + tail);
    // An overlap alone is a conflict too.
    mathsA2.setLocation(1, 5);
    // The other Maths session has moved to day 1, so the same-day conflict is gone and the overlap
    // with Physics is the single reason left for withholding "fix".
    place(*sessionOf(*groupA, *physics, 0), 0, 1, SessionStatus::free);
    EXPECT_EQ(entries(mathsA), QStringList({QStringLiteral("free")}) + tail);
}

// ---- Labels ----

using FixSessionsLabels = FixSessionsFixture;

TEST_F(FixSessionsLabels, AnOrdinaryLabelLeavesOutWhatTheWeeksOwnerSays)
{
    GroupLecture* mathsA = lectureOf(*groupA, *maths);
    // The room is set on the lecture, by id, and the check that follows confirms that the session
    // inherits it. Without that, the room line in the labels would have nothing to show.
    mathsA->addRoomID(QString::number(r1->id));
    Session& session = *sessionOf(*groupA, *maths, 0);
    ASSERT_EQ(session.getAssignedRooms(), std::vector<Room*>{r1});
    const QString group = groupA->getDescription();
    struct Case {
        KTObject* entity;
        QString label;
    };
    // The panel's owner is left out of its own labels: a teacher's week shows group and room, a
    // room's week group and teacher, a group's week teacher and room.
    const Case cases[] = {
        {ada, QStringLiteral("Maths\n") + group + QStringLiteral("\nR1")},
        {r1, QStringLiteral("Maths\n") + group + QStringLiteral("\nAda")},
        {groupA, QStringLiteral("Maths\nAda\nR1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity->getName().toStdString());
        EXPECT_EQ(modelFor(*c.entity)->getSessionLabel(session), c.label);
    }
}

TEST_F(FixSessionsLabels, NamesComeFromTheAliasBreakAndLunch)
{
    addLunchAt(4);
    auto model = modelFor(*groupA);
    GroupLecture* mathsA = lectureOf(*groupA, *maths);
    Session& session = *sessionOf(*groupA, *maths, 0);
    // Only the name is of interest here, so the lines for teacher, group or room are cut off.
    const auto firstLine = [&](const Session& shown) { return model->getSessionLabel(shown).section('\n', 0, 0); };

    // An alias of spaces counts as none and the lecture's name is used, while "A1 " below is shown
    // with its trailing space: the alias is tested for being blank but not trimmed.
    mathsA->setAlias(QStringLiteral("  "));
    EXPECT_EQ(firstLine(session), QStringLiteral("Maths"));
    mathsA->setAlias(QStringLiteral("A1 "));
    EXPECT_EQ(firstLine(session), QStringLiteral("A1 "));
    Session* lunch = lectureWithId(*groupA, CourseLecture::kLunchId)->sessions().front();
    EXPECT_EQ(firstLine(*lunch), QStringLiteral("Lunch"));
    // This session has no lecture to take a name from, so the label falls back to its id.
    StandBySession orphan;
    orphan.id = 77;
    EXPECT_EQ(model->getSessionLabel(orphan), QStringLiteral("Session 77"));
}

TEST_F(FixSessionsLabels, AMultiLectureSpeaksOfTheOptionTheTeacherOrRoomTakesPartIn)
{
    GroupMultiLecture* multi = addLanguages();
    ASSERT_NE(multi, nullptr);
    // French is added before German, so the last option is German; the name is checked because the
    // labels below depend on it.
    GroupSubLecture* german = multi->subLectures().back();
    ASSERT_EQ(german->getName(), QStringLiteral("German"));
    ASSERT_TRUE(german->setProfessor(*ada));
    ASSERT_TRUE(german->setRoom(*r1));
    Session& session = *multi->getSessions().front();
    const QString group = groupA->getDescription();

    EXPECT_EQ(modelFor(*ada)->getSessionLabel(session), QStringLiteral("German\n") + group + QStringLiteral("\nR1"));
    EXPECT_EQ(modelFor(*r1)->getSessionLabel(session), QStringLiteral("German\n") + group + QStringLiteral("\nAda"));
    // A group takes part in the multi-lecture as a whole, so no single option can be named and
    // MULTI stands in place of teacher and room.
    EXPECT_EQ(modelFor(*groupA)->getSessionLabel(session), QStringLiteral("Languages\nMULTI"));
    // A teacher of no option sees the multi-lecture itself.
    Professor* bea = school->addProfessor(std::make_unique<Professor>(QStringLiteral("Bea")));
    EXPECT_EQ(modelFor(*bea)->getSessionLabel(session), QStringLiteral("Languages\n") + group);
}

// ---- Edits ----

using FixSessionsEdits = FixSessionsFixture;

TEST_F(FixSessionsEdits, EachEditReportsItsRecord)
{
    auto model = modelFor(*groupA);
    model->selectSource(lectureOf(*groupA, *maths));
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    const qint64 id = mathsA.id;

    ASSERT_TRUE(model->onSessionDropped(mathsA, 2, 3).done);
    // The last dropped session becomes the selected one, and fixing it ends that selection.
    EXPECT_EQ(model->selectedSession(), &mathsA);
    ASSERT_TRUE(model->fix(mathsA).done);
    EXPECT_EQ(model->selectedSession(), nullptr);
    ASSERT_TRUE(model->unfix(mathsA).done);
    ASSERT_TRUE(model->freeRemove(mathsA).done);
    ASSERT_TRUE(model->onSessionDropped(mathsA, 4, 0).done);
    ASSERT_TRUE(model->dropOnUnplacedBox(mathsA).done);

    // A record carries the full state after the edit, not just the field that changed.
    const auto record = [&](int day, int hour, int status) {
        return Json{{"id", id}, {"day", day}, {"hour", hour}, {"status", status}};
    };
    // Status 4 is free and 0 is fixed, and a place of -1, -1 means unplaced. Removing from the
    // menu and dropping on the unplaced box lead to the same state and differ only in their
    // description.
    const std::vector<std::pair<QString, Json>> expected = {
        {QStringLiteral("Session %1 moved to 2, 3").arg(id), record(2, 3, 4)},
        {QStringLiteral("Session %1 status set to Fixed").arg(id), record(2, 3, 0)},
        {QStringLiteral("Session %1 status set to Free").arg(id), record(2, 3, 4)},
        {QStringLiteral("Session %1 unplaced/removed").arg(id), record(-1, -1, 4)},
        {QStringLiteral("Session %1 moved to 4, 0").arg(id), record(4, 0, 4)},
        {QStringLiteral("Session %1 unplaced").arg(id), record(-1, -1, 4)},
    };
    EXPECT_EQ(sessionRecords(), expected);
    EXPECT_TRUE(document->hasUnsavedChanges());
}

TEST_F(FixSessionsEdits, TappingASourceNeverTakesTheLastDropOffTheGrid)
{
    auto model = modelFor(*groupA);
    model->selectSource(lectureOf(*groupA, *maths));
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    ASSERT_TRUE(model->onSessionDropped(mathsA, 2, 3).done);

    // Selects the source that is already selected and then another one; neither may move the
    // session or write a record, so the count at the end stays at the one record of the drop.
    model->selectSource(lectureOf(*groupA, *maths));
    model->selectSource(lectureOf(*groupA, *physics));

    EXPECT_EQ(mathsA.day, 2);
    EXPECT_EQ(mathsA.hour, 3);
    EXPECT_EQ(model->selectedSession(), &mathsA);
    // The document's echo of the drop keeps it marked as the last drop.
    model->onDataChanged(document->changeHistory().back());
    EXPECT_EQ(model->selectedSession(), &mathsA);
    EXPECT_EQ(sessionRecords().size(), 1u);
}

TEST_F(FixSessionsEdits, AnEditOfASessionRemovedMeanwhileChangesNothing)
{
    auto model = modelFor(*groupA);
    GroupLecture* physicsA = lectureOf(*groupA, *physics);
    Session* gone = sessionOf(*groupA, *physics, 0);
    model->selectSource(physicsA);
    ASSERT_TRUE(school->removeSession(QString::number(gone->id)));

    // The three edits run while the list is being built, before the first check. Each has to
    // notice by itself that the session is gone and refuse with the same message.
    for (const EditOutcome& outcome :
        {model->onSessionDropped(*gone, 0, 0), model->fix(*gone), model->dropOnUnplacedBox(*gone)}) {
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message, QStringLiteral("This session no longer exists. Nothing was changed."));
    }
    EXPECT_TRUE(sessionRecords().empty());
}

TEST_F(FixSessionsEdits, BulkFreeAndRemoveLeaveLockedSessionsAlone)
{
    addLunchAt(4);
    Session& mathsA = *sessionOf(*groupA, *maths, 0);
    Session& physicsA = *sessionOf(*groupA, *physics, 0);
    place(mathsA, 0, 1, SessionStatus::fixed);
    place(physicsA, 1, 1, SessionStatus::autolocated);
    physicsA.setAssignedRoom(r1);
    // Lunch sessions are placed and locked, which makes this one the counterexample that both bulk
    // modes must pass over.
    Session* lunch = lectureWithId(*groupA, CourseLecture::kLunchId)->sessions().front();
    ASSERT_EQ(lunch->getStatus(), SessionStatus::locked);
    auto model = modelFor(*groupA);

    // This mode changes the status to free and keeps both place and room; the remove mode below
    // also takes the session off the grid and clears its room.
    const BulkOutcome freed = model->freeRemoveAll(BulkFreeMode::free);
    EXPECT_EQ(mathsA.day, 0);
    EXPECT_EQ(mathsA.getStatus(), SessionStatus::free);
    EXPECT_EQ(physicsA.getRoom(), r1);
    EXPECT_EQ(lunch->getStatus(), SessionStatus::locked);
    EXPECT_EQ(freed.message, QStringLiteral("%1 session(s) updated.").arg(freed.changedIds.size()));
    EXPECT_EQ(std::count(freed.changedIds.begin(), freed.changedIds.end(), lunch->id), 0);

    const BulkOutcome removed = model->freeRemoveAll(BulkFreeMode::remove);
    EXPECT_FALSE(mathsA.isScheduled());
    EXPECT_EQ(physicsA.getRoom(), nullptr);
    EXPECT_TRUE(lunch->isScheduled());
    // Every changed session gets one record in each pass, so the two lists of ids together account
    // for the whole history.
    EXPECT_EQ(sessionRecords().size(), freed.changedIds.size() + removed.changedIds.size());
    EXPECT_EQ(sessionRecords().back().first, QStringLiteral("Session %1 freed/removed").arg(removed.changedIds.back()));
}

// A group whose own session list cannot be read once it is set to fail.
class UnlistedGroup : public StudentGroup {
public:
    using StudentGroup::StudentGroup;
    // Starts out false so that the group can be added to the school and its sessions prepared
    // normally; the test switches it on just before making the model.
    bool failing = false;
    std::vector<Session*> getSessions() const override
    {
        if (failing)
            throw StateError(QStringLiteral("no session list"));
        return StudentGroup::getSessions();
    }
};

TEST_F(FixSessionsEdits, BulkFreeReachesTheSessionsThroughTheLecturesWhenTheListFails)
{
    auto created = std::make_unique<UnlistedGroup>(QStringLiteral("U"));
    // The school takes over ownership in the next step, so the raw pointer is kept to reach the
    // flag and the lectures afterwards.
    UnlistedGroup* unlisted = created.get();
    school->addStudentGroup(std::move(created), year1);
    addLunchAt(4);
    Session& maths0 = *sessionOf(*unlisted, *maths, 0);
    place(maths0, 0, 1, SessionStatus::fixed);
    unlisted->failing = true;
    auto model = modelFor(*unlisted);

    std::vector<qint64> expected;
    // The expected ids are gathered by the same detour through the lectures, since the group's own
    // list now throws. Locked sessions are left out here because the model leaves them out too,
    // and the order is that of the lectures.
    for (GroupLecture* lecture : unlisted->getLectures()) {
        for (Session* session : lecture->getSessions()) {
            if (session->getStatus() != SessionStatus::locked)
                expected.push_back(session->id);
        }
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(idsOf(model->entitySessions()), expected);
    // The fallback must not be silent: the failure is written to the console while the panel goes
    // on working.
    EXPECT_TRUE(console.contains(
        QStringLiteral("Error listing the sessions of the entity, reaching them through its lectures: ")));

    const BulkOutcome removed = model->freeRemoveAll(BulkFreeMode::remove);
    EXPECT_EQ(removed.changedIds, expected);
    EXPECT_FALSE(maths0.isScheduled());
    EXPECT_EQ(maths0.getStatus(), SessionStatus::free);
    Session* lunch = lectureWithId(*unlisted, CourseLecture::kLunchId)->sessions().front();
    EXPECT_EQ(lunch->getStatus(), SessionStatus::locked);
}

TEST_F(FixSessionsEdits, CopyOffersOtherNormalGroupsAndReportsWhatItPlaced)
{
    auto diver = std::make_unique<StudentGroup>(QStringLiteral("D"));
    // A group of another kind than normal is not offered as a source to copy from, so this one
    // must be missing from the candidates, as must group B itself.
    diver->kind = GroupKind::diversification;
    school->addStudentGroup(std::move(diver), year1);
    place(*sessionOf(*groupA, *maths, 0), 2, 2, SessionStatus::fixed);
    auto model = modelFor(*groupB);

    EXPECT_EQ(model->copyCandidates(), (std::vector<KTObject*>{groupA}));
    EXPECT_TRUE(modelFor(*ada)->copyCandidates().empty());

    const BulkOutcome copied = model->copyTimetableFrom(*groupA);
    EXPECT_EQ(copied.message, QStringLiteral("1 session(s) placed, 0 skipped."));
    // Sessions are matched by lecture: A's first Maths session gives its place to B's first Maths
    // session, not to the Physics ones.
    ASSERT_EQ(copied.changedIds, (std::vector<qint64>{sessionOf(*groupB, *maths, 0)->id}));
    EXPECT_EQ(sessionRecords().back().first, QStringLiteral("Session %1 placed by copy").arg(copied.changedIds[0]));

    // Repeating the copy must not place anything twice; A's one placed session is now reported as
    // skipped.
    const BulkOutcome nothing = model->copyTimetableFrom(*groupA);
    EXPECT_EQ(nothing.placed, 0);
    EXPECT_EQ(nothing.message, QStringLiteral("0 session(s) placed, 1 skipped."));
}

TEST_F(FixSessionsEdits, EntityLabels)
{
    StudentGroup loose(QStringLiteral("Loose"));
    KTObject unnamed;
    // A group is named with its course in front when it has one. Without a course the bare name is
    // used, and an object without a name gets a question mark, so the label is not left empty.
    EXPECT_EQ(FixSessionsModel::entityLabel(groupA), QStringLiteral("Year 1 - A"));
    EXPECT_EQ(FixSessionsModel::entityLabel(&loose), QStringLiteral("Loose"));
    EXPECT_EQ(FixSessionsModel::entityLabel(ada), QStringLiteral("Ada"));
    EXPECT_EQ(FixSessionsModel::entityLabel(&unnamed), QStringLiteral("?"));
}

}  // namespace
}  // namespace kt::test
