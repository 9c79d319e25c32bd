/*
 * Answers what a timetable search asks about one session and one slot: whether the hard rules
 * allow it, which rooms are free, which placed sessions stand in the way and how undesirable the
 * slot is. Session facts, the school's ids and its lecture relations are read on first use and
 * kept. Conflicts are answered by an occupancy index tagged with the revision of the schedule it
 * describes. place and unplace change schedule and index together; a schedule changed in another
 * way gets a new index at the next question. Checkpoints save a schedule and undo the index
 * changes recorded since, so a failed trial needs no rebuild.
 */
#include "kt01/solver_v2/cluster_solver.h"

#include "kt01/solver_v2/occupancy_index.h"

#include <algorithm>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/resources.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/console.h"

namespace kt::solver {

namespace {

// Diagnostic lines stop after this many checks of one solver.
constexpr int kReportedChecks = 30;

// The professors of a solver session, as the rules see them.
std::vector<Professor*> professorsOf(const Session& session)
{
    // The adapter is tested before the plain lecture session, so a session that is both takes its
    // teachers from the model it wraps.
    if (const auto* adapter = dynamic_cast<const V1SessionAdapter*>(&session)) {
        if (const kt::Session* model = adapter->modelSession()) {
            // Resources that exist decide alone, even with an empty list; the adapter's single
            // professor is used only when there is no model or it has no resources.
            if (const auto resources = model->getResources())
                return resources->professors();
        }
        Professor* professor = adapter->professor();
        // A null professor gives an empty list, not a list holding null.
        return professor ? std::vector<Professor*>{professor} : std::vector<Professor*>{};
    }
    if (const auto* meeting = dynamic_cast<const MeetingSession*>(&session))
        return meeting->participants();
    if (dynamic_cast<const LectureSession*>(&session)) {
        Professor* professor = session.professor();
        return professor ? std::vector<Professor*>{professor} : std::vector<Professor*>{};
    }
    return {};
}

// Only lecture sessions bring student groups, so the facts of a meeting keep an empty list.
std::vector<StudentGroup*> studentGroupsOf(const Session& session)
{
    if (dynamic_cast<const LectureSession*>(&session))
        return session.studentGroups();
    return {};
}

// Fills the facts in stages, and each early return leaves the later fields at their defaults: a
// meeting gets teachers and length only, and a lecture session without a group lecture gets no
// course lecture id and no profile. factsOf keeps the result, so it is a snapshot of the session
// as it was when first asked about.
SessionFacts gatherFacts(const Session& session)
{
    SessionFacts facts;
    facts.professors = professorsOf(session);
    facts.studentGroups = studentGroupsOf(session);
    facts.slotLength = session.slotLength();
    const auto* lecture = dynamic_cast<const LectureSession*>(&session);
    facts.lectureKind = lecture != nullptr;
    if (!lecture)
        return facts;
    if (const auto* adapter = dynamic_cast<const V1SessionAdapter*>(&session)) {
        // A model with its own time collection has its blocks measured on that grid; spanOf falls
        // back to the school's grid otherwise.
        if (const kt::Session* model = adapter->modelSession(); model && model->getTimeCollection())
            facts.spanCollection = model->getTimeCollection();
    }
    facts.groupLecture = lecture->groupLecture();
    if (!facts.groupLecture)
        return facts;
    facts.courseLectureId = facts.groupLecture->getCourseLectureID();
    const CourseLecture* courseLecture = facts.groupLecture->courseLecture();
    // Only a course lecture in the main role is exempt; a group lecture without a course lecture
    // counts as one session per day.
    facts.oneSessionPerDay = !courseLecture || courseLecture->diverRole != DiverRole::main;
    if (facts.oneSessionPerDay)
        facts.spreadLectures.push_back(facts.groupLecture->id);
    facts.lectureProfile = facts.groupLecture->getLectureProfile();
    return facts;
}

// The slots of the day that the candidate overlaps, by index; none for a missing collection.
std::vector<int> overlappedSlots(const TimeCollection* collection, const TimeSlot& slot)
{
    std::vector<int> indices;
    if (!collection || !hasDay(collection, slot.dayOfWeek()))
        return indices;
    const std::vector<const KTInterval*> intervals = collection->getTimeSlotsForDay(slot.dayOfWeek());
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        // Both comparisons are strict, so a slot that merely touches the candidate is left out:
        // for a candidate starting at 525, the slot 480 to 525 does not count, while 525 to 570
        // does.
        if (intervals[i]->getStartMinutes() < slot.endMinute() && intervals[i]->getEndMinutes() > slot.startMinute())
            indices.push_back(static_cast<int>(i));
    }
    return indices;
}

// The worst wish (at most 2) of the grid over the indices; -1 when none applies.
int worstWish(const Wisher* wisher, int day, const std::vector<int>& indices)
{
    int worst = -1;
    if (!wisher)
        return worst;
    for (const int index : indices) {
        const int wish = wisher->getWish(day, index);
        // A wish above 2 is skipped, not lowered to 2: the wishes 1 and 3 give 1, and a lone 3
        // gives -1.
        if (wish > worst && wish <= 2)
            worst = wish;
    }
    return worst;
}

// The pairs are (day, start minute) and compare by day first, then by minute. They are put back
// into the relation's own order before the test, because "before" and "after" are said of its
// first lecture whichever of the two is being placed. On equal keys the "never" orders pass and
// the "always" orders fail: with both at (0, 480), neverBefore allows the slot and alwaysBefore
// rejects it.
bool relationFails(RelationKind kind, bool sessionIsFirst, std::pair<int, int> own, std::pair<int, int> partner)
{
    const std::pair<int, int> first = sessionIsFirst ? own : partner;
    const std::pair<int, int> second = sessionIsFirst ? partner : own;
    switch (kind) {
    case RelationKind::neverSameDay:
        return own.first == partner.first;
    case RelationKind::neverBefore:
        return first < second;
    case RelationKind::neverAfter:
        return first > second;
    case RelationKind::alwaysBefore:
        return !(first < second);
    case RelationKind::alwaysAfter:
        return !(first > second);
    case RelationKind::alwaysSameDay:
        return false;
    }
    return false;
}

}  // namespace

// Days run from 0 to getDays() - 1. A null collection has no days, so a true answer also means the
// collection can be dereferenced.
bool hasDay(const TimeCollection* collection, int day)
{
    return collection && day >= 0 && day < collection->getDays();
}

// Constructor and destructor are defined here, where occupancy_index.h is included, so the index
// is a complete type when the members are destroyed.
ClusterSolver::ClusterSolver() = default;
ClusterSolver::~ClusterSolver() = default;

// ---- Session cache ----

void ClusterSolver::cacheSession(const QString& id, SessionPtr session)
{
    // An entry already held under this id is replaced, but facts gathered earlier stay, as they
    // are kept by kind and id and not by object.
    sessionCache.insert(id, std::move(session));
}

// Gives one shared object per id: the first lookup creates the wrapper and later ones return the
// same. The cache is asked by id alone, whichever school is passed.
SessionPtr ClusterSolver::findSession(const QString& id, const School& school)
{
    const auto it = sessionCache.constFind(id);
    if (it != sessionCache.constEnd())
        return *it;
    SessionPtr found = _findSessionInSchool(id, school);
    // A failed lookup is stored as null too, so an unknown id is searched once and stays unknown
    // until cacheSession supplies it.
    sessionCache.insert(id, found);
    return found;
}

SessionPtr ClusterSolver::_findSessionInSchool(const QString& id, const School& school)
{
    // Looked up for every placement a search starts from: comparing the id with every session of
    // the school each time held the window 1.5 s at 3,000 sessions. The school is read once.
    indexSchool(school);
    // indexSchool has just made sure that m_schoolIds is set, so it is read without a test.
    const auto found = m_schoolIds->entries.constFind(id);
    if (found == m_schoolIds->entries.constEnd())
        return nullptr;
    const SchoolEntry& entry = *found;
    switch (entry.kind) {
    case SchoolEntry::Kind::lectureSession:
        return std::make_shared<V1SessionAdapter>(school, *entry.session);
    case SchoolEntry::Kind::groupLecture:
        // The id of a group lecture stands for a session of the lecture as a whole, with no model
        // session behind it.
        return std::make_shared<LectureSession>(school, id);
    case SchoolEntry::Kind::meetingSession:
        return std::make_shared<MeetingSession>(school, entry.meetingId, id);
    }
    return nullptr;
}

// The table is matched by the school's address alone, so sessions added to the same school after
// it was read are not found through it.
bool ClusterSolver::schoolIndexed(const School& school) const
{
    return m_schoolIds && m_schoolIds->school == &school;
}

void ClusterSolver::indexSchool(const School& school)
{
    if (schoolIndexed(school))
        return;
    // Asked before any caller read the ids in steps: all of them at once.
    QCoro::Generator<int> indexing = indexSchoolSteps(school);
    // The empty body only drives the generator to its end. The table is put in place after the
    // last yield, so stopping earlier would leave none for the caller.
    std::for_each(indexing.begin(), indexing.end(), [](int) {});
}

// The school is held by reference across the yields: it must outlive the generator, and its
// lectures and meetings must stay in place until the last step. A generator dropped halfway leaves
// the earlier table untouched, because the new one is built aside.
QCoro::Generator<int> ClusterSolver::indexSchoolSteps(const School& school)
{
    // Lesson and meeting sessions draw their ids from one counter and group lectures from
    // another, so a meeting session can carry a group lecture's id. A schedule holds session ids:
    // sessions are indexed first and win an id a group lecture shares, else a placed meeting would
    // hold the lecture's teacher instead of its own and a lesson could be put over it.
    if (schoolIndexed(school))
        co_return;
    auto index = std::make_unique<SchoolIds>();
    index->school = &school;
    const auto add = [&entries = index->entries](qint64 id, const SchoolEntry& entry) {
        const QString key = QString::number(id);
        // The first entry of an id stays, which is what turns the order of the three loops into a
        // precedence. A lesson that several lectures synchronise is entered once for the same
        // reason.
        if (!entries.contains(key))
            entries.insert(key, entry);
    };
    const std::vector<GroupLecture*> lectures = school.getGroupLectures();
    for (const GroupLecture* lecture : lectures) {
        for (const kt::Session* model : lecture->synchronisedSessions()) {
            if (model)
                add(model->id, {SchoolEntry::Kind::lectureSession, model, 0});
        }
        // Each lecture is a step of its own; the yielded 1 stands for one more item done and is
        // not a running total.
        co_yield 1;
    }
    for (const Meeting* meeting : school.meetings()) {
        for (const kt::Session* session : meeting->getSessions()) {
            if (session)
                add(session->id, {SchoolEntry::Kind::meetingSession, nullptr, meeting->id});
        }
        co_yield 1;
    }
    for (const GroupLecture* lecture : lectures) {
        add(lecture->id, {SchoolEntry::Kind::groupLecture, nullptr, 0});
        // Unlike the entries above, the listing keeps every lecture that names a session;
        // addListingLectures reads it to find all lectures sharing one lesson.
        for (const kt::Session* model : lecture->sessions()) {
            if (model)
                index->listing[QString::number(model->id)].push_back(lecture);
        }
        co_yield 1;
    }
    m_schoolIds = std::move(index);
}

// Never turns to the school, so the answer is null for an id nobody has looked up yet as well as
// for one known to be missing. The schedule queries below skip such placements, so a placed
// session is counted only once it is in the cache.
const Session* ClusterSolver::cachedSession(const QString& id) const
{
    const auto it = sessionCache.constFind(id);
    return it == sessionCache.constEnd() ? nullptr : it->get();
}

// The reference is held across further calls: getProfilePenalty walks one session's teachers while
// isProfessor gathers the facts of others. The container must therefore keep its entries in place
// when it grows.
const SessionFacts& ClusterSolver::factsOf(const Session& session)
{
    // Group lectures, sessions and meetings count their ids apart, so the kind is part of the key.
    // Asked for every placed session at every check: the key is built without a new text.
    const char kind = dynamic_cast<const V1SessionAdapter*>(&session) ? 's'
        : dynamic_cast<const LectureSession*>(&session)               ? 'l'
                                                                      : 'm';
    FactsKey key{kind, session.id()};
    auto it = m_facts.find(key);
    if (it == m_facts.end()) {
        SessionFacts facts = gatherFacts(session);
        // Only an adapter wraps a model session that several group lectures can list; other
        // sessions keep the single lecture gatherFacts gave them.
        if (const auto* adapter = dynamic_cast<const V1SessionAdapter*>(&session); adapter && facts.lectureKind)
            addListingLectures(*adapter, facts);
        it = m_facts.emplace(std::move(key), std::move(facts)).first;
    }
    return it->second;
}

// Adds each group lecture that lists the session to spreadLectures, with the same exemption for
// the main role as gatherFacts. The listing is read from the session's own school.
void ClusterSolver::addListingLectures(const V1SessionAdapter& session, SessionFacts& facts)
{
    const School& school = session.school();
    indexSchool(school);
    std::vector<qint64>& ids = facts.spreadLectures;
    for (const GroupLecture* lecture : m_schoolIds->listing.value(session.id())) {
        const CourseLecture* courseLecture = lecture->courseLecture();
        if (!courseLecture || courseLecture->diverRole != DiverRole::main)
            ids.push_back(lecture->id);
    }
    // The session's own lecture is usually in the listing as well, so duplicates are removed, and
    // unique needs them side by side: 5, 3, 5 becomes 3, 5.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// ---- Accessors ----

bool ClusterSolver::isProfessor(const Session& session, qint64 professorId)
{
    // Teachers are matched by id and not by address; null entries in a list are passed over.
    for (const Professor* professor : factsOf(session).professors) {
        if (professor && professor->id == professorId)
            return true;
    }
    return false;
}

// ---- Blocks, rooms, colliders ----

std::optional<TimeSlot> ClusterSolver::spanOf(const Session& session, const TimeSlot& slot, const School& school)
{
    // Works out the whole time a session occupies when it starts at the slot. An empty answer
    // means that the block cannot run from there. With slots 480 to 525 and 525 to 570, a session
    // of length 2 at 480 gets 480 with 90 minutes; if the second slot began at 530, it would get
    // none.
    const SessionFacts& facts = factsOf(session);
    const int length = facts.slotLength;
    if (length <= 1)
        return slot;
    const TimeCollection* collection = facts.spanCollection ? facts.spanCollection : school.getTimeCollection();
    if (!collection || !hasDay(collection, slot.dayOfWeek()))
        return slot;
    const int day = slot.dayOfWeek();
    const std::vector<const KTInterval*> intervals = collection->getTimeSlotsForDay(day);
    const auto first = std::find_if(intervals.begin(), intervals.end(),
        [&](const KTInterval* interval) { return interval->getStartMinutes() == slot.startMinute(); });
    // A start that is not on the grid comes back unchanged instead of being refused, so this
    // function alone does not prove that a slot belongs to the grid.
    if (first == intervals.end())
        return slot;
    const int start = static_cast<int>(first - intervals.begin());
    // The block would run past the end of the day: with six slots, length 2 from index 5 needs 7
    // and is refused.
    if (start + length > static_cast<int>(intervals.size()))
        return std::nullopt;
    int end = slot.startMinute();
    for (int i = start; i < start + length; ++i) {
        const KTInterval& interval = *intervals[static_cast<std::size_t>(i)];
        // Every slot of the block must be of type 0 and start exactly where the one before ended.
        // The first passes the second test by itself, since end begins as its start minute.
        if (collection->getSlotType(day, i) != 0 || interval.getStartMinutes() != end)
            return std::nullopt;
        end = interval.getEndMinutes();
    }
    return TimeSlot(day, slot.startMinute(), end - slot.startMinute());
}

// For a session that already stands in the schedule: when its block does not fit the grid, the
// bare slot is taken, so a placement occupies some time in every case.
TimeSlot ClusterSolver::placedSpan(const Session& session, const TimeSlot& slot, const School& school)
{
    return spanOf(session, slot, school).value_or(slot);
}

// Goes through the rooms in the school's order and keeps those that no other session holds during
// the block. The session's own placement is discounted, so a placed session can be asked about
// staying or about a small move.
std::vector<Room*> ClusterSolver::findAvailableRooms(
    const Session& session, const TimeSlot& slot, const Schedule& schedule, const School& school)
{
    std::optional<QString> roomType;
    if (const auto* lecture = dynamic_cast<const LectureSession*>(&session))
        roomType = lecture->roomType();
    // Blocks are compared by the whole time they occupy: a double period holds its room in
    // its second slot too. Asked of the conflict index, not of every placed session: the rooms
    // of a cluster's sessions read 11,000 placements each on a school of 12,000 sessions.
    const TimeSlot span = placedSpan(session, slot, school);
    const OccupancyIndex& occupancy = occupancyOf(schedule, school);
    const std::optional<qint64> ownRoom = roomHeldByOwnPlacement(session, span, schedule, school);
    std::vector<Room*> free;
    for (Room* room : school.rooms()) {
        // A room with a negative number of students is never offered; one with 0 is.
        if (room->numStudents < 0)
            continue;
        // An empty room type asks for nothing, just as a missing one does.
        if (roomType && !roomType->isEmpty() && room->roomType != *roomType)
            continue;
        // If the session itself is the one holder of the room during the span, 1 - 1 leaves 0 and
        // the room is free for it; a second holder leaves 1 and the room is taken.
        const int others = occupancy.roomHolders(room->id, span) - (ownRoom == room->id ? 1 : 0);
        if (others == 0)
            free.push_back(room);
    }
    return free;
}

// Takes a copy, so later placements do not reach what was saved. There is nothing to save unless
// the index describes exactly this schedule and school.
std::optional<ClusterSolver::SavedOccupancy> ClusterSolver::saveOccupancy(
    const Schedule& schedule, const School& school) const
{
    if (!occupancyDescribes(schedule, school))
        return std::nullopt;
    return SavedOccupancy{std::make_shared<const OccupancyIndex>(*m_occupancy), m_occupancyRevision, &school};
}

bool ClusterSolver::restoreOccupancy(const SavedOccupancy& saved, const Schedule& schedule, const School& school)
{
    // A refusal changes nothing; the caller then has to have the index built.
    if (!saved.index || saved.revision != schedule.revision() || saved.school != &school)
        return false;
    // The index as it stands describes the schedule still (the first attempt): it is the same.
    if (occupancyDescribes(schedule, school))
        return true;
    // The saved index is copied once more, so the same save can serve further restores. Going
    // through replaceOccupancy also tells open checkpoints that their index is gone.
    replaceOccupancy(std::make_unique<OccupancyIndex>(*saved.index), saved.revision, school);
    return true;
}

std::optional<qint64> ClusterSolver::roomHeldByOwnPlacement(
    const Session& session, const TimeSlot& span, const Schedule& schedule, const School& school)
{
    const QString id = session.id();
    const TimeSlot* own = schedule.assignments().find(id);
    const std::optional<qint64> room = schedule.roomOf(id);
    // The overlap matters: if the session holds the room only at another time, discounting it
    // would turn the one foreign holder into 1 - 1 = 0 and offer a room that is taken.
    if (!own || !room || !placedSpan(session, *own, school).overlaps(span))
        return std::nullopt;
    return room;
}

// Has three outcomes: no value when the slot cannot be cleared, an empty list when nothing is in
// the way, and otherwise the sessions that would have to move.
std::optional<std::vector<SessionPtr>> ClusterSolver::collidersAt(const Session& session, const TimeSlot& slot,
    const Schedule& schedule, const Room* room, const QSet<QString>& movableIds, const School& school)
{
    // Asked of the index: the swapper asks this for every candidate of every session it tries to
    // place, and reading every placement each time was most of its time.
    std::optional<std::vector<QString>> ids = occupancyOf(schedule, school).colliders(session, slot, room);
    if (!ids)
        return std::nullopt;
    // In the schedule's order: the swapper moves a pair of colliders in that order.
    const KeyedList<TimeSlot>& placements = schedule.assignments();
    std::sort(ids->begin(), ids->end(),
        [&placements](const QString& a, const QString& b) { return placements.position(a) < placements.position(b); });
    std::vector<SessionPtr> colliders;
    colliders.reserve(ids->size());
    for (const QString& id : *ids) {
        // One collider outside the movable set rules out the whole slot, since moving the others
        // would not free it.
        if (!movableIds.contains(id))
            return std::nullopt;
        colliders.push_back(findSession(id, school));
    }
    return colliders;
}

// ---- Placing ----

void ClusterSolver::place(
    Schedule& schedule, const Session& session, const TimeSlot& slot, std::optional<qint64> roomId)
{
    // Must be settled before assign, which changes the revision. When the index does not match the
    // schedule it is left alone, and the next check builds a new one.
    const bool current = m_occupancy && m_occupancyRevision == schedule.revision();
    const QString id = session.id();
    if (current) {
        // Placing a session that is already placed is a move: its old slot and room must leave the
        // index first, and they can only be read until assign overwrites them.
        if (const TimeSlot* earlier = schedule.assignments().find(id)) {
            const std::optional<qint64> room = schedule.roomOf(id);
            m_occupancy->remove(session, *earlier, room);
            recordIndexChange(session, *earlier, room, false);
        }
    }
    schedule.assign(id, slot, roomId);
    if (!current)
        return;
    m_occupancy->add(session, slot, roomId);
    recordIndexChange(session, slot, roomId, true);
    // The index has followed the change, so it takes the new revision; without this the next check
    // would read the whole schedule again.
    m_occupancyRevision = schedule.revision();
}

// Does nothing for a session that is not placed.
void ClusterSolver::unplace(Schedule& schedule, const Session& session)
{
    const QString id = session.id();
    const TimeSlot* slot = schedule.assignments().find(id);
    if (!slot)
        return;
    // Slot and room are read and taken out of the index before unassign drops them from the
    // schedule.
    if (m_occupancy && m_occupancyRevision == schedule.revision()) {
        const std::optional<qint64> room = schedule.roomOf(id);
        m_occupancy->remove(session, *slot, room);
        recordIndexChange(session, *slot, room, false);
        schedule.unassign(session);
        m_occupancyRevision = schedule.revision();
        return;
    }
    schedule.unassign(session);
}

// A schedule is recognised by its revision and not by its address, so equal revisions must mean
// equal placements. The school is compared by address.
bool ClusterSolver::occupancyDescribes(const Schedule& schedule, const School& school) const
{
    return m_occupancy && m_occupancyRevision == schedule.revision() && m_occupancySchool == &school;
}

// When the index does not match, it is rebuilt here in one go, without a turn for the event loop;
// indexOccupancySteps prepares it in steps beforehand. The reference holds until the index is next
// replaced.
const OccupancyIndex& ClusterSolver::occupancyOf(const Schedule& schedule, const School& school)
{
    if (!occupancyDescribes(schedule, school)) {
        // The outdated index is released first, so two of them are not held in memory at once.
        m_occupancy.reset();
        replaceOccupancy(std::make_unique<OccupancyIndex>(*this, schedule, school), schedule.revision(), school);
    }
    return *m_occupancy;
}

void ClusterSolver::replaceOccupancy(
    std::unique_ptr<OccupancyIndex> index, std::uint64_t revision, const School& school)
{
    m_occupancy = std::move(index);
    m_occupancyRevision = revision;
    m_occupancySchool = &school;
    // Checkpoints compare this count to learn whether the index they recorded changes for is still
    // the one in place.
    ++m_occupancyBuild;
}

void ClusterSolver::recordIndexChange(
    const Session& session, const TimeSlot& slot, std::optional<qint64> roomId, bool added)
{
    // With no checkpoint open nobody could undo the change, so ordinary placing costs no record.
    if (m_openCheckpoints == 0)
        return;
    // A swap under a double move records every move it tries and takes back: kept whole, the
    // record grew by tens of megabytes on a school of 362 sessions. Past its limit it is given
    // up, and the checkpoints open now leave the index to be built anew; those made afterwards
    // record afresh.
    if (m_indexRecord.size() >= Checkpoint::kRecordLimit) {
        m_indexRecord.clear();
        // The change at hand goes unrecorded too; the raised count is what tells the open
        // checkpoints that their record has a hole.
        ++m_occupancyBuild;
        return;
    }
    // The record keeps the session's address, so the object must live until the checkpoints are
    // closed.
    m_indexRecord.push_back({&session, slot, roomId, added});
}

// Copies the schedule and marks how long the record is, so that nested checkpoints share one
// record: an inner one made at length 3 later undoes only entries 4 and up and leaves the first
// three to the outer one. If the index did not match the schedule at this moment, a rollback
// restores the schedule only.
ClusterSolver::Checkpoint::Checkpoint(ClusterSolver& solver, const Schedule& schedule)
    : m_solver(solver)
    , m_schedule(schedule.copy())
    , m_recordSize(solver.m_indexRecord.size())
    , m_indexBuild(solver.m_occupancyBuild)
    , m_indexCurrent(solver.m_occupancy && solver.m_occupancyRevision == schedule.revision())
{
    ++solver.m_openCheckpoints;
}

// Closing a checkpoint undoes nothing: without a rollBack the changes stand. The shared record is
// emptied only when the last one closes, as outer checkpoints still need its earlier entries.
ClusterSolver::Checkpoint::~Checkpoint()
{
    if (--m_solver.m_openCheckpoints > 0)
        return;
    m_solver.m_indexRecord.clear();
}

void ClusterSolver::Checkpoint::rollBack(Schedule& schedule)
{
    std::vector<IndexChange>& record = m_solver.m_indexRecord;
    // The index then holds what it held at the checkpoint, and every change since is recorded:
    // checks change nothing, and any other index put in place, or a record given up, counts as a
    // build.
    const bool undoable = m_indexCurrent && m_solver.m_occupancyBuild == m_indexBuild;
    // Entries are undone from the newest back: a move recorded as "removed from A, added at B" is
    // taken back as "remove from B, add at A". They are popped even when the index cannot be
    // undone, so that the record ends at this checkpoint's mark. A record given up meanwhile can
    // already be shorter than the mark, and then the loop does not run.
    while (record.size() > m_recordSize) {
        const IndexChange change = record.back();
        record.pop_back();
        if (!undoable)
            continue;
        if (change.added)
            m_solver.m_occupancy->remove(*change.session, change.slot, change.roomId);
        else
            m_solver.m_occupancy->add(*change.session, change.slot, change.roomId);
    }
    // Copied, not moved, so one checkpoint can roll back again after each failed trial.
    schedule = m_schedule.copy();
    // The index now holds what the restored schedule holds, so it takes over that schedule's
    // revision and no rebuild follows.
    if (undoable)
        m_solver.m_occupancyRevision = schedule.revision();
    else
        ++m_solver.m_occupancyBuild;  // the open checkpoints' records lost the changes dropped here
}

// The finished index is put in place only after the last placement, so a generator dropped early
// changes nothing. Schedule and school are held by reference and must outlive it.
QCoro::Generator<int> ClusterSolver::indexOccupancySteps(const Schedule& schedule, const School& school)
{
    // Read before the first yield, so that it belongs to the placements copied below and not to a
    // later state.
    const std::uint64_t revision = schedule.revision();
    if (occupancyDescribes(schedule, school))
        co_return;
    // Read from a copy: the schedule's own list must not be walked across the caller's turns.
    const std::vector<KeyedList<TimeSlot>::Entry> placements(
        schedule.assignments().begin(), schedule.assignments().end());
    auto index = std::make_unique<OccupancyIndex>(*this, school);
    int added = 0;
    for (const auto& [id, slot] : placements) {
        index->addPlacement(schedule, id, slot);
        // Yields the running total after each full batch; a last, smaller batch ends without a
        // yield.
        if (++added % kPlacementsPerStep == 0)
            co_yield added;
    }
    // The revision it was built from: a schedule changed meanwhile is read anew at its next check.
    replaceOccupancy(std::move(index), revision, school);
}

// ---- Hard rules ----

bool ClusterSolver::isConsistent(
    const Schedule& schedule, const Session& session, const TimeSlot& slot, const Room* room, const School& school)
{
    // Counts every check, passed or failed, as reportFailure limits its output by it. The tests
    // then run until the first one fails, and that one names the reason. The span comes first
    // because the wish test falls back to the bare slot when the block does not fit.
    ++m_checkCount;
    const char* failed = nullptr;
    if (!spanOf(session, slot, school))
        failed = "Span does not fit";
    else if (isForbiddenByWisher(session, slot, school))
        failed = "Wisher forbidden";
    else if (!checkConflicts(schedule, session, slot, room, school))
        failed = "Conflict";
    else if (!_checkRelations(schedule, session, slot, school))
        failed = "Relation violated";
    else if (const std::optional<const char*> rule = violatedProfileRule(schedule, session, slot, school))
        failed = *rule;
    if (!failed)
        return true;
    reportFailure(failed, session, slot);
    return false;
}

void ClusterSolver::reportFailure(const char* label, const Session& session, const TimeSlot& slot) const
{
    // The limit is on checks and not on printed lines: a failure in the 30th check is still
    // reported, one in the 31st is not, even if it is the first failure.
    if (m_checkCount > kReportedChecks)
        return;
    Console::print(QStringLiteral("[CS] ✗ %1 d%2@%3 %4")
                       .arg(QString::fromUtf8(label))
                       .arg(slot.dayOfWeek())
                       .arg(slot.startMinute())
                       .arg(session.toString()));
}

// A block is judged over every slot it holds: judged by its first slot alone, a double lesson
// started the period before a break or a teacher's absence and ran into it.
bool ClusterSolver::isForbiddenByWisher(const Session& session, const TimeSlot& slot, const School& school)
{
    const std::optional<TimeSlot> span = spanOf(session, slot, school);
    return wishReaches(session, span ? *span : slot, school, WishValue::impossible);
}

// Walks the wish grids that bind a lecture session in their order (the group lecture's, each
// teacher's, each student group's, the tied room's) and answers whether one of them holds a wish
// of at least `threshold` over the slots the candidate overlaps. Meetings have no wishes here.
bool ClusterSolver::wishReaches(const Session& session, const TimeSlot& slot, const School& school, int threshold)
{
    const SessionFacts& facts = factsOf(session);
    if (!facts.lectureKind)
        return false;
    const TimeCollection* master = school.getTimeCollection();
    // Two grids are in play. The wishes of the group lecture and of student groups are looked up
    // by slot index in the lecture's own grid if it has one, those of teachers and the room in the
    // school's. An index from one grid must not be used with a wisher of the other.
    const TimeCollection* lectureCollection = facts.groupLecture && facts.groupLecture->getTimeCollection()
        ? facts.groupLecture->getTimeCollection()
        : master;
    const std::vector<int> masterOverlap = overlappedSlots(master, slot);
    const std::vector<int> lectureOverlap = overlappedSlots(lectureCollection, slot);
    // A candidate that overlaps no slot of either grid meets no wish and is not held back here.
    if (masterOverlap.empty() && lectureOverlap.empty())
        return false;
    const int day = slot.dayOfWeek();
    const auto reaches = [&](const Wisher* wisher, const std::vector<int>& overlap) {
        // worstWish gives -1 when no wish applies, which stays below any threshold from 0 up.
        return wisher && worstWish(wisher, day, overlap) >= threshold;
    };
    if (facts.groupLecture && reaches(facts.groupLecture->getWisher(), lectureOverlap))
        return true;
    for (const Professor* professor : facts.professors) {
        if (professor && reaches(professor->getWisher(), masterOverlap))
            return true;
    }
    for (const StudentGroup* group : facts.studentGroups) {
        if (group && reaches(group->getWisher(), lectureOverlap))
            return true;
    }
    if (const auto* adapter = dynamic_cast<const V1SessionAdapter*>(&session)) {
        // This is the room the adapter's session is tied to, not a room being tried for the
        // placement.
        if (const Room* room = adapter->assignedRoom(); room && reaches(room->getWisher(), masterOverlap))
            return true;
    }
    return false;
}

bool ClusterSolver::checkConflicts(
    const Schedule& schedule, const Session& session, const TimeSlot& slot, const Room* room, const School& school)
{
    return !occupancyOf(schedule, school).blocked(session, slot, room);
}

std::vector<const LectureRelation*> ClusterSolver::activeRelations(const School& school)
{
    std::vector<const LectureRelation*> relations;
    for (const LectureRelation* relation : school.lectureRelations()) {
        // Both lecture ids must be present because relationsOfLecture dereferences them without
        // asking again.
        if (relation && relation->enabled && relation->lecture1ID && relation->lecture2ID)
            relations.push_back(relation);
    }
    return relations;
}

// Compares the candidate's start with the start of every placed session of each related lecture;
// one violation is enough to fail. A partner with nothing placed yet restricts nothing, so a
// relation takes effect when the second of the two lectures is placed.
bool ClusterSolver::_checkRelations(
    const Schedule& schedule, const Session& session, const TimeSlot& slot, const School& school)
{
    const SessionFacts& facts = factsOf(session);
    if (!facts.lectureKind || !facts.courseLectureId)
        return true;
    const std::pair<int, int> ownKey{slot.dayOfWeek(), slot.startMinute()};
    for (const RelationSide& relation : relationsOfLecture(*facts.courseLectureId, school)) {
        for (const TimeSlot& placed : occupancyOf(schedule, school).courseLectureSlots(relation.partnerId)) {
            if (relationFails(
                    relation.kind, relation.lectureIsFirst, ownKey, {placed.dayOfWeek(), placed.startMinute()}))
                return false;
        }
    }
    return true;
}

const std::vector<ClusterSolver::RelationSide>& ClusterSolver::relationsOfLecture(
    const QString& courseLectureId, const School& school)
{
    // Built once per school, recognised by address; relations switched on or off afterwards do not
    // show until another school has been asked about.
    if (m_relationsSchool != &school) {
        m_relationsByLecture.clear();
        // In list order, as the school holds them; a relation of a lecture with itself is seen
        // once, the lecture as its first.
        for (const LectureRelation* relation : activeRelations(school)) {
            // Each relation is entered under both lectures, so it is checked whichever is placed
            // later. A relation from A to B is stored under A as "first, partner B" and under B as
            // "second, partner A".
            m_relationsByLecture[*relation->lecture1ID].push_back({relation->kind(), true, *relation->lecture2ID});
            if (*relation->lecture2ID != *relation->lecture1ID)
                m_relationsByLecture[*relation->lecture2ID].push_back({relation->kind(), false, *relation->lecture1ID});
        }
        m_relationsSchool = &school;
    }
    // Gives lectures without relations something lasting to return a reference to.
    static const std::vector<RelationSide> none;
    const auto found = m_relationsByLecture.constFind(courseLectureId);
    return found == m_relationsByLecture.constEnd() ? none : *found;
}

// ---- Schedule queries ----

int ClusterSolver::_countSessionsOnDay(const Schedule& schedule, int day, const SessionTest& test) const
{
    // Counts sessions and not periods: a double lesson is one here and two in countPeriods.
    int count = 0;
    for (const auto& [id, placed] : schedule.assignments()) {
        const Session* session = cachedSession(id);
        if (session && placed.dayOfWeek() == day && test(*session))
            ++count;
    }
    return count;
}

// Without a day the whole week is counted.
int ClusterSolver::countPeriods(const Schedule& schedule, std::optional<int> day, const SessionTest& test) const
{
    int count = 0;
    for (const auto& [id, placed] : schedule.assignments()) {
        const Session* session = cachedSession(id);
        // A length below 1 still counts as one period: lengths 0, 1 and 2 add up to 4.
        if (session && (!day || placed.dayOfWeek() == *day) && test(*session))
            count += std::max(1, session->slotLength());
    }
    return count;
}

// The days come back distinct and in ascending order, the form maxConsecutiveRun walks through.
std::set<int> ClusterSolver::daysWithSessions(const Schedule& schedule, const SessionTest& test) const
{
    std::set<int> days;
    for (const auto& [id, placed] : schedule.assignments()) {
        const Session* session = cachedSession(id);
        if (session && test(*session))
            days.insert(placed.dayOfWeek());
    }
    return days;
}

std::optional<std::pair<int, int>> ClusterSolver::daySpan(
    const Schedule& schedule, int day, const SessionTest& test) const
{
    // The start values are the far ends of a day's 1440 minutes, so the first match replaces both.
    // The flag, and not these values, tells a day without a match.
    int first = 1440;
    int last = 0;
    bool any = false;
    for (const auto& [id, placed] : schedule.assignments()) {
        const Session* session = cachedSession(id);
        if (!session || placed.dayOfWeek() != day || !test(*session))
            continue;
        any = true;
        first = std::min(first, placed.startMinute());
        last = std::max(last, placed.endMinute());
    }
    if (!any)
        return std::nullopt;
    return std::pair{first, last};
}

// Adds up, for each day, the time from the first start to the last end, free time in between
// included: 480 to 525 on a day plus a candidate 600 to 645 make 165 minutes. The candidate comes
// on top of what the schedule holds, so a session still placed there is counted at its old slot
// too.
int ClusterSolver::weeklyStayAfterPlacement(
    const Schedule& schedule, const TimeSlot& slot, const SessionTest& test) const
{
    std::map<int, std::pair<int, int>> spans;
    const auto widen = [&](int day, int start, int end) {
        const auto [it, inserted] = spans.try_emplace(day, start, end);
        if (!inserted) {
            it->second.first = std::min(it->second.first, start);
            it->second.second = std::max(it->second.second, end);
        }
    };
    for (const auto& [id, placed] : schedule.assignments()) {
        const Session* session = cachedSession(id);
        if (session && test(*session))
            widen(placed.dayOfWeek(), placed.startMinute(), placed.endMinute());
    }
    widen(slot.dayOfWeek(), slot.startMinute(), slot.endMinute());
    int minutes = 0;
    for (const auto& [day, span] : spans)
        minutes += span.second - span.first;
    return minutes;
}

// Counts the free class periods between the day's sessions, not minutes. With periods of 45
// minutes from 480 on, sessions at 480 to 525 and 615 to 660 leave the periods at 525 and 570
// open, which gives 2. Slots of another type, or a day outside the grid, add nothing.
int ClusterSolver::gapsAfterPlacement(
    const Schedule& schedule, const TimeSlot& slot, const SessionTest& test, const School& school) const
{
    const int day = slot.dayOfWeek();
    std::vector<std::pair<int, int>> intervals;
    for (const auto& [id, placed] : schedule.assignments()) {
        const Session* session = cachedSession(id);
        if (session && placed.dayOfWeek() == day && test(*session))
            intervals.emplace_back(placed.startMinute(), placed.endMinute());
    }
    intervals.emplace_back(slot.startMinute(), slot.endMinute());
    // The candidate is always in the list, so this is the case where it stands alone on its day.
    if (intervals.size() <= 1)
        return 0;
    std::stable_sort(
        intervals.begin(), intervals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const TimeCollection* grid = school.getTimeCollection();
    std::vector<std::pair<int, int>> classSlots;
    if (grid && hasDay(grid, day)) {
        const std::vector<const KTInterval*> slots = grid->getTimeSlotsForDay(day);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (grid->getSlotType(day, static_cast<int>(i)) == 0)
                classSlots.emplace_back(slots[i]->getStartMinutes(), slots[i]->getEndMinutes());
        }
    }
    const auto classSlotsWithin = [&](int from, int to) {
        // A period counts only when it lies wholly inside the free stretch; one that a session
        // covers in part does not.
        return static_cast<int>(std::count_if(classSlots.begin(), classSlots.end(),
            [&](const auto& classSlot) { return classSlot.first >= from && classSlot.second <= to; }));
    };
    int gaps = 0;
    int coveredUntil = intervals.front().second;
    for (std::size_t k = 1; k < intervals.size(); ++k) {
        if (intervals[k].first > coveredUntil)
            gaps += classSlotsWithin(coveredUntil, intervals[k].first);
        // Keeps the latest end seen and not that of the last interval: after 480 to 570 and 480 to
        // 525, a session at 570 follows without a gap, whereas going back to 525 would count the
        // period from 525 to 570 as free.
        coveredUntil = std::max(coveredUntil, intervals[k].second);
    }
    return gaps;
}

// ---- Penalties ----

int ClusterSolver::getWishPenalty(const Session& session, const TimeSlot& slot, const School& school)
{
    // The penalty is one point at most, however many grids object, since the walk ends at the
    // first one that does.
    return wishReaches(session, slot, school, WishValue::possible) ? 1 : 0;
}

// Costs a point when the same group lecture already starts at this minute on another day. With one
// placed on day 0 at 480, day 2 at 480 costs 1, while day 2 at 525 costs nothing.
int ClusterSolver::getDesigualPenalty(
    const Session& session, const TimeSlot& slot, const Schedule& schedule, const School& school)
{
    const SessionFacts& facts = factsOf(session);
    if (!facts.lectureKind || !facts.groupLecture)
        return 0;
    const std::vector<TimeSlot>& placed = occupancyOf(schedule, school).lectureSlots(facts.groupLecture->id);
    return std::any_of(placed.begin(), placed.end(),
               [&](const TimeSlot& other) {
                   return other.dayOfWeek() != slot.dayOfWeek() && other.startMinute() == slot.startMinute();
               })
        ? 1
        : 0;
}

// Adds up soft costs only; nothing here forbids a slot. Every teacher with a profile contributes
// separately, so a session with two such teachers can be charged twice for the same slot.
int ClusterSolver::getProfilePenalty(
    const Session& session, const TimeSlot& slot, const Schedule& schedule, const School& school)
{
    const SessionFacts& facts = factsOf(session);
    int penalty = 0;
    for (const Professor* professor : facts.professors) {
        const ProfessorProfile* profile = professor ? professor->getProfile() : nullptr;
        if (!profile)
            continue;
        const qint64 professorId = professor->id;
        const SessionTest mine = [this, professorId](const Session& other) { return isProfessor(other, professorId); };
        const Schedule& week = occupancyOf(schedule, school).teacherWeek(professorId);
        if (profile->compactSessions) {
            if (const auto span = daySpan(week, slot.dayOfWeek(), mine);
                span && (slot.startMinute() > span->second || slot.endMinute() < span->first))
                penalty += 1;
        }
        // The cost grows with the load: a day on which the teacher already has three sessions adds
        // 3, which draws sessions towards emptier days.
        if (profile->balancedDays)
            penalty += _countSessionsOnDay(week, slot.dayOfWeek(), mine);
    }
    LectureProfile* lectureProfile = facts.lectureKind ? facts.lectureProfile : nullptr;
    if (lectureProfile && !lectureProfile->preferredTimeOfDay.isEmpty()) {
        // Has to run before the morning's end is read; if there is still none afterwards, the
        // preference costs nothing.
        lectureProfile->ensureTimeBoundaries();
        if (const std::optional<KTTime>& morningEnd = lectureProfile->getMorningEnd()) {
            // A start exactly on the boundary belongs to the afternoon.
            const bool morning = slot.startMinute() < morningEnd->getDayMinute();
            const QString preferred = lectureProfile->preferredTimeOfDay.toLower();
            // Case is ignored, and any preference other than these two words adds nothing.
            if ((preferred == QLatin1String("morning") && !morning)
                || (preferred == QLatin1String("afternoon") && morning))
                penalty += 3;
        }
    }
    return penalty;
}

// Gives the longest run of adjacent day numbers: for 0, 1, 3, 4, 5 the run grows to 2, falls back
// to 1 at day 3 and reaches 3. An empty set gives 0, and the last day of a week is not joined to
// the first.
int ClusterSolver::maxConsecutiveRun(const std::set<int>& days)
{
    if (days.size() <= 1)
        return static_cast<int>(days.size());
    int longest = 1;
    int run = 1;
    int previous = *days.begin();
    for (auto it = std::next(days.begin()); it != days.end(); ++it) {
        run = *it == previous + 1 ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = *it;
    }
    return longest;
}

}  // namespace kt::solver
