/*
 * Turns a school's timetable into a CP-SAT model and reads a solution back into chosen slots.
 * Sessions that are neither fixed nor locked get one 0/1 variable for each start slot left open by
 * occupancy and impossible wishes; fixed and locked ones and meetings count as occupancy. After
 * the sessions are compiled, the constraint families add their rules over these variables, and the
 * objective is written last from the terms gathered on the way. compileSteps does this in small
 * steps, yielding a measure of work after each, and compile runs them straight through. The
 * message lives in an arena owned by CompiledModel, so the two move and end together.
 */
#include "kt01/solver_cpsat/model_compiler.h"

#include <new>

#include <sys/mman.h>

#include <QHash>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

bool hasSlot(const TimeCollection& tc, int day, int slot)
{
    // The day is tested before getNumSlots is asked about it; the order of the conditions matters
    // for a session whose day lies outside the grid.
    return day >= 0 && day < tc.getDays() && slot >= 0 && slot < tc.getNumSlots(day);
}

// Divides the sessions in two: _collectSessions skips those that pass and _collectOccupancy takes
// only those, so no session is both a decision and an obstacle.
bool isFixedOrLocked(const Session& session)
{
    return session.getStatus() == SessionStatus::fixed || session.getStatus() == SessionStatus::locked;
}

// A non-negative integer of an id text, or none ("abc", "-10", "").
std::optional<qint64> nonNegativeId(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

// Texts that are not ids are dropped silently, and the set folds repeats: "7", "abc", "7" adds 7
// once.
void addIds(std::set<qint64>& ids, const QStringList& texts)
{
    for (const QString& text : texts) {
        if (const std::optional<qint64> id = nonNegativeId(text))
            ids.insert(*id);
    }
}

// The session's own collection, else the school's master collection, else none.
const TimeCollection* collectionOf(const Session* session, const School& school)
{
    if (session) {
        if (const TimeCollection* own = session->getTimeCollection())
            return own;
    }
    return school.getTimeCollection();
}

// The span a placed session covers from its slot for that many minutes; none without a grid or
// a slot at its place.
std::optional<CandidateSlot> placedSpan(const Session& session, const School& school, qint64 minutes)
{
    const TimeCollection* tc = collectionOf(&session, school);
    if (!tc || !hasSlot(*tc, session.getDay(), session.getHour()))
        return std::nullopt;
    // The end comes from the session's minutes, not from the grid: a start at 480 with 90 minutes
    // ends at 570, whatever slots lie between.
    const int start = tc->getInterval(session.getDay(), session.getHour()).getStartMinutes();
    return CandidateSlot{session.getDay(), session.getHour(), start, start + static_cast<int>(minutes)};
}

// The model arena's blocks come from the system directly, not from the heap: unmapped when the
// arena is dropped, they leave no free pieces in the heap, and they leave the heap's own
// thresholds alone, which glibc raises to the size of any large block of its own it unmaps (then
// the solver's allocations of up to that size stayed in the heap once freed: 12,000 sessions
// with teacher profiles peaked 15 MB higher with the blocks taken from the heap).
// A block that cannot be had fails as the heap's would, with std::bad_alloc: the arena uses what
// it is given without a look. A block asks for huge pages, as the application's heap does: in
// small pages the compile's writes cost a fault every 4 KB, and a school solved at the objective's
// bound took a quarter longer (PBS 0.126 -> 0.155 s, with huge pages 0.098 s).
void* mapArenaBlock(std::size_t bytes)
{
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null, so a null check would miss it.
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    // Advice only: without huge pages the block comes in small ones.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void unmapArenaBlock(void* block, std::size_t bytes)
{
    munmap(block, bytes);
}

}  // namespace

// Day 1, minute 480, slot 2 reads "d1@480(idx 2)".
QString CandidateSlot::toString() const
{
    return QStringLiteral("d%1@%2(idx %3)").arg(day).arg(startMinute).arg(slotIndex);
}

// Constraints, objective and decode refer to variables by index, so the model means the same
// without names. Only the names go; removing a variable would shift the indices of those after it.
void dropVariableNames(cpsat::CpModelProto& proto)
{
    for (cpsat::IntegerVariableProto& variable : *proto.mutable_variables())
        variable.clear_name();
}

CompiledModel::CompiledModel()
{
    // Blocks grow from 64 KB to 8 MB: a small school's model takes one block, a large one's a few
    // dozen.
    google::protobuf::ArenaOptions options;
    options.start_block_size = 64 * 1024;
    options.max_block_size = 8 * 1024 * 1024;
    options.block_alloc = mapArenaBlock;
    options.block_dealloc = unmapArenaBlock;
    m_arena = std::make_unique<google::protobuf::Arena>(options);
    // The arena owns the message: it must not be deleted on its own, and the pointer is good only
    // as long as the arena lives.
    m_proto = google::protobuf::Arena::CreateMessage<cpsat::CpModelProto>(m_arena.get());
}

// The message stays where it is in the arena, so its pointer can be carried over. The source's
// pointer is nulled because its arena is gone.
CompiledModel::CompiledModel(CompiledModel&& other) noexcept
    : sessions(std::move(other.sessions))
    , m_arena(std::move(other.m_arena))
    , m_proto(std::exchange(other.m_proto, nullptr))
{
}

CompiledModel& CompiledModel::operator=(CompiledModel&& other) noexcept
{
    sessions = std::move(other.sessions);
    // Taking the new arena frees the old one together with the message m_proto still points at, so
    // the pointer is replaced right after.
    m_arena = std::move(other.m_arena);
    m_proto = std::exchange(other.m_proto, nullptr);
    return *this;
}

CompiledModel::~CompiledModel() = default;

// Hands the message's memory to the caller, who decides when it is freed. The pointer is cleared
// as this object no longer keeps the message alive; sessions stay, so decode still works
// afterwards.
std::unique_ptr<google::protobuf::Arena> CompiledModel::takeArena()
{
    m_proto = nullptr;
    return std::move(m_arena);
}

// Maps each session's id to the candidate whose variable is 1. With vars 4, 5, 6 and values of 0,
// 1, 0 at those places, the second candidate is chosen. A session with no variable at 1, such as
// one left unplaced, has no entry, and empty values give an empty result.
QHash<QString, CandidateSlot> CompiledModel::decode(const std::vector<std::int64_t>& values) const
{
    QHash<QString, CandidateSlot> chosen;
    for (const CompiledSession& session : sessions) {
        for (std::size_t j = 0; j < session.candidates.size() && j < session.vars.size(); ++j) {
            const int v = session.vars[j];
            // An index outside the values is skipped, so a short answer from the solver cannot
            // cause a read past its end.
            if (v < 0 || static_cast<std::size_t>(v) >= values.size())
                continue;
            if (values[static_cast<std::size_t>(v)] == 1) {
                chosen.insert(session.id, session.candidates[j]);
                break;
            }
        }
    }
    return chosen;
}

// Drives the steps to their end in one go and ignores the work counts, for callers that need not
// give way in between.
CompiledModel ModelCompiler::compile(const School& school)
{
    CompiledModel model;
    for (const long long units : compileSteps(school, model))
        static_cast<void>(units);
    return model;
}

// The generator runs only as it is iterated and keeps references to the school and out, so both
// must outlive it and the school must not change between steps. out is assigned once, near the
// end: a run given up early or ended by an exception leaves it untouched.
QCoro::Generator<long long> ModelCompiler::compileSteps(const School& school, CompiledModel& out)
{
    // State of an earlier run must go first: variable indices, such as the one in m_trueLiteral,
    // belong to the old model, and m_spans is keyed by the addresses of time collections that may
    // no longer exist.
    m_model = CompiledModel();
    m_model.proto().set_name("kestrune-timetable");
    m_objectiveTerms.clear();
    m_sessions.clear();
    m_notPlaced.clear();
    m_trueLiteral.reset();
    m_slotBounds.clear();
    m_spans.clear();
    m_work = 0;

    // Collecting a session (its adapter, its lectures) costs about what examining ten candidates
    // does: at 3,000 sessions the collection alone is a turn's work.
    constexpr long long kUnitsPerCollectedSession = 10;
    const std::vector<CollectedSession> collected = _collectSessions(school);
    co_yield static_cast<long long>(collected.size()) * kUnitsPerCollectedSession;
    const Occupancy occupancy = _collectOccupancy(school);
    co_yield static_cast<long long>(collected.size());
    // Compiling a session (its groups, teachers, rooms and wish grids resolved, its candidates
    // examined and named) cost about as much again as its candidates alone counted: at 6,000
    // sessions a turn of them held the event loop 26-51 ms.
    constexpr long long kUnitsPerCompiledSession = 100;
    m_sessions.reserve(collected.size());
    for (const CollectedSession& session : collected) {
        compileSession(session, school, occupancy);
        co_yield takeWork() + kUnitsPerCompiledSession;
    }

    // Each family in turn, in this order; a family yields after each of its items.
    const auto families = {
        std::function<Steps()>([&] { return _addResourceConflicts(m_sessions); }),
        std::function<Steps()>([&] { return _addSameGlDaySpread(m_sessions, occupancy); }),
        std::function<Steps()>([&] { return _addDiverMatrix(m_sessions, school); }),
        std::function<Steps()>([&] { return _addRelations(m_sessions, school, occupancy); }),
        std::function<Steps()>([&] { return _addWishTermsAndHints(m_sessions, school); }),
        std::function<Steps()>([&] { return _addProfessorProfiles(m_sessions, school, occupancy); }),
        std::function<Steps()>([&] { return _addLectureProfiles(m_sessions, occupancy); }),
        std::function<Steps()>([&] { return _addProfessorAdjacency(m_sessions, school, occupancy); }),
    };
    // The families run after all sessions are compiled, since they work on the complete
    // m_sessions. Their lambdas capture occupancy and the school by reference; both remain valid
    // across yields because occupancy lives in this coroutine's frame.
    for (const std::function<Steps()>& family : families) {
        for (long long units : family())
            co_yield units;
    }

    // Without terms no objective is created, and the solver has only to find a feasible timetable.
    if (!m_objectiveTerms.empty()) {
        cpsat::CpObjectiveProto* objective = m_model.proto().mutable_objective();
        // Both arrays get their final size at once: in an arena, an array outgrown on the way
        // would keep its memory until the whole arena is freed.
        objective->mutable_vars()->Reserve(static_cast<int>(m_objectiveTerms.size()));
        objective->mutable_coeffs()->Reserve(static_cast<int>(m_objectiveTerms.size()));
        for (const auto& [literal, weight] : m_objectiveTerms) {
            objective->add_vars(literal);
            objective->add_coeffs(weight);
        }
    }
    // The sessions join the model only now because the families read them from m_sessions. After
    // the move below m_model has no message, so nothing can be added until the next run makes a
    // new one.
    m_model.sessions = std::move(m_sessions);
    out = std::move(m_model);
    m_sessions.clear();
    m_slotBounds.clear();
    m_spans.clear();
    co_yield static_cast<long long>(m_objectiveTerms.size());
}

// Resolves who and what the session needs, cuts its candidates accordingly, and makes one variable
// for each that is left. The ids are gathered first because _candidateSlots tests them against the
// occupancy.
void ModelCompiler::compileSession(const CollectedSession& collected, const School& school, const Occupancy& occupancy)
{
    const Session* model = collected.adapter->modelSession();
    CompiledSession session;
    session.adapter = collected.adapter;
    session.id = collected.id;
    session.lecture = collected.lectures.front();
    session.lectures = collected.lectures;
    session.courseLectureId = _courseLectureId(session.lecture);
    session.groupIds = _groupIdsOf(model, collected.lectures);
    session.professorIds = _professorIds(model, collected.lectures);
    session.roomIds = _bookedRoomIds(model, collected.lectures);
    session.isDiverMain = _isDiverMain(session.lecture);
    session.candidates =
        _candidateSlots(collected, school, occupancy, session.groupIds, session.professorIds, session.roomIds);
    // An exactly-one over no literals can never hold, so one such session would make the whole
    // model infeasible. Throwing here names the session at fault, which the solver's answer would
    // not.
    if (session.candidates.empty() && !m_allowUnplaced) {
        throw StateError(
            QStringLiteral("Session %1 has no legal slot (all candidates cut by occupancy or impossible wishes)")
                .arg(collected.id));
    }

    cpsat::BoolArgumentProto* exactlyOne = m_model.proto().add_constraints()->mutable_exactly_one();
    const std::string candidatePrefix = 's' + collected.id.toStdString() + "_c";
    session.vars.reserve(session.candidates.size());
    for (std::size_t j = 0; j < session.candidates.size(); ++j) {
        // Session 17 gets s17_c0, s17_c1 and so on. vars[j] must stay the variable of
        // candidates[j], as decode pairs them by position.
        const int var = _newBoolVar(candidatePrefix + std::to_string(j));
        session.vars.push_back(var);
        exactlyOne->add_literals(var);
    }
    if (m_allowUnplaced) {
        // The extra literal lets the exactly-one hold with no slot chosen, at the price of its
        // weight in the objective. Three candidates give four literals; with no candidates this
        // one stands alone and is forced to 1.
        const int notPlaced = _newBoolVar(QStringLiteral("s%1_np").arg(collected.id));
        addObjectiveTerm(notPlaced, kNotPlacedWeight);
        exactlyOne->add_literals(notPlaced);
        m_notPlaced.insert(collected.id, notPlaced);
    }
    m_sessions.push_back(std::move(session));
}

// ---- Sessions and occupancy ----

std::vector<ModelCompiler::CollectedSession> ModelCompiler::_collectSessions(const School& school) const
{
    std::vector<CollectedSession> collected;
    // Holds positions rather than pointers, as the vector may move its elements when it grows.
    QHash<QString, std::size_t> positions;
    for (GroupLecture* lecture : school.getGroupLectures()) {
        if (!lecture || lecture->isDeleted() || !lecture->isLective())
            continue;
        for (const Session* session : lecture->sessions()) {
            if (!session || session->isDeleted() || isFixedOrLocked(*session))
                continue;
            const QString id = QString::number(session->id);
            const auto known = positions.constFind(id);
            if (known != positions.constEnd()) {
                // A session listed by several lectures is one decision: later lectures join the
                // first entry instead of getting variables of their own. The lecture met first
                // stays at the front, and compileSession takes the course lecture from it.
                collected[*known].lectures.push_back(lecture);
                continue;
            }
            positions.insert(id, collected.size());
            collected.push_back({std::make_shared<solver::V1SessionAdapter>(school, *session), id, {lecture}});
        }
    }
    return collected;
}

ModelCompiler::Occupancy ModelCompiler::_collectOccupancy(const School& school) const
{
    Occupancy occupancy;
    QSet<QString> givenOnce;
    // Lectures that are not lective are kept here, unlike in _collectSessions, because their fixed
    // or locked sessions still occupy their groups.
    for (GroupLecture* lecture : school.getGroupLectures()) {
        if (!lecture || lecture->isDeleted())
            continue;
        for (const Session* session : lecture->sessions()) {
            if (session && session->isScheduled() && isFixedOrLocked(*session))
                _addFixedSession(school, *session, *lecture, occupancy, givenOnce);
        }
    }
    _addMeetingSessions(school, occupancy);
    return occupancy;
}

// Books one placed session for its groups and, if the lecture is lective, also for its course
// lecture, teachers and rooms. It is called once per lecture that lists the session, so spans may
// be recorded twice; that does not change an overlap test, but it would change counts of lessons,
// which is what givenOnce prevents.
void ModelCompiler::_addFixedSession(
    const School& school, const Session& session, GroupLecture& lecture, Occupancy& occupancy, QSet<QString>& givenOnce)
{
    const std::optional<CandidateSlot> span =
        placedSpan(session, school, session.getDuration(session.getDay(), session.getHour()));
    if (!span)
        return;
    const std::vector<GroupLecture*> lectures{&lecture};
    for (const qint64 id : _groupIdsOf(&session, lectures))
        occupancy.groups[id].push_back(*span);
    // The locked Lunch and Break sessions keep their groups free; they book nobody else.
    if (!lecture.isLective())
        return;
    if (const QString courseLecture = _courseLectureId(&lecture); !courseLecture.isEmpty())
        occupancy.courseLectures[courseLecture].push_back(*span);
    // A length below 1 still counts as one slot given.
    const GivenSession given{*span, std::max(1, session.getLength())};
    occupancy.lectureGiven[lecture.id].push_back(given);
    const QString sessionId = QString::number(session.id);
    for (const qint64 id : _professorIds(&session, lectures)) {
        occupancy.professors[id].push_back(*span);
        // A session several lectures list is one lesson of its teacher.
        const QString key = sessionId + QLatin1Char('/') + QString::number(id);
        // If two lectures list session 12 with teacher 5, the key "12/5" is found the second time,
        // and the teacher's given lessons grow by one, not two.
        if (!givenOnce.contains(key)) {
            givenOnce.insert(key);
            occupancy.professorGiven[id].push_back(given);
        }
    }
    for (const qint64 id : _bookedRoomIds(&session, lectures))
        occupancy.rooms[id].push_back(*span);
}

void ModelCompiler::_addMeetingSessions(const School& school, Occupancy& occupancy)
{
    QSet<QString> seenMeetingSessions;
    for (const Meeting* meeting : school.meetings()) {
        if (!meeting || meeting->isDeleted())
            continue;
        for (const Session* session : meeting->getSessions()) {
            if (!session || !session->isScheduled())
                continue;
            const QString id = QString::number(session->id);
            if (seenMeetingSessions.contains(id))
                continue;
            seenMeetingSessions.insert(id);
            // A meeting session holds its teachers for every slot of its own length, as a lesson
            // does: a double meeting keeps them out of its second slot too.
            const std::optional<CandidateSlot> span =
                placedSpan(*session, school, session->getDuration(session->getDay(), session->getHour()));
            if (!span)
                continue;
            for (const Professor* participant : meeting->participants()) {
                if (!participant)
                    continue;
                occupancy.professors[participant->id].push_back(*span);
                occupancy.professorGiven[participant->id].push_back({*span, std::max(1, session->getLength())});
            }
        }
    }
}

// An id without given sessions yields one shared empty list, so callers can loop over the result
// without a check and the map gains no entry. The reference to a found list lasts only as long as
// its entry in the map.
const ModelCompiler::GivenSessions& ModelCompiler::givenOf(const std::map<qint64, GivenSessions>& given, qint64 id)
{
    static const GivenSessions none;
    const auto found = given.find(id);
    return found == given.end() ? none : found->second;
}

// Counts days, not sessions: spans on days 0, 0 and 2 give {0, 2}. An empty take accepts every
// span.
std::set<int> ModelCompiler::givenDaysOf(
    const GivenSessions& given, const std::function<bool(const CandidateSlot&)>& take)
{
    std::set<int> days;
    for (const GivenSession& session : given) {
        if (!take || take(session.span))
            days.insert(session.span.day);
    }
    return days;
}

// ---- Candidates ----

std::vector<CandidateSlot> ModelCompiler::_candidateSlots(const CollectedSession& collected, const School& school,
    const Occupancy& occupancy, const std::set<qint64>& groupIds, const std::set<qint64>& professorIds,
    const std::set<qint64>& roomIds)
{
    std::vector<CandidateSlot> candidates;
    const solver::V1SessionAdapter& adapter = *collected.adapter;
    const TimeCollection* tc = collectionOf(adapter.modelSession(), school);
    // No grid means no candidates, which compileSession treats like a session whose slots were all
    // cut.
    if (!tc)
        return candidates;
    const int length = adapter.slotLength();
    const std::vector<WishGrid> grids = _wishGrids(adapter, collected.lectures.front(), school, *tc);
    for (const CandidateSlot& span : _spansOf(*tc, length)) {
        // A clash of a single group, teacher or room is enough to drop the span. The wish grids
        // are consulted only for spans that pass this, and only those count as work.
        if (_hitsOccupancy(span, groupIds, occupancy.groups) || _hitsOccupancy(span, professorIds, occupancy.professors)
            || (!roomIds.empty() && _hitsOccupancy(span, roomIds, occupancy.rooms)))
            continue;
        ++m_work;
        if (_isWishImpossible(grids, span))
            continue;
        candidates.push_back(span);
    }
    return candidates;
}

// Computes the legal spans once per time collection and length, as they do not depend on the
// session; occupancy and wishes are applied by the caller. The collection's address is part of the
// key, so an entry must not outlive the collection, and its grid must not change during a run.
const std::vector<CandidateSlot>& ModelCompiler::_spansOf(const TimeCollection& tc, int length)
{
    const std::pair<const TimeCollection*, int> key{&tc, length};
    const auto known = m_spans.find(key);
    if (known != m_spans.end())
        return known->second;
    std::vector<CandidateSlot> spans;
    for (int day = 0; day < tc.getDays(); ++day) {
        for (int slot = 0; slot < tc.getNumSlots(day); ++slot) {
            if (const std::optional<CandidateSlot> span = _spanAt(tc, day, slot, length))
                spans.push_back(*span);
        }
    }
    return m_spans.emplace(key, std::move(spans)).first->second;
}

// Joins length consecutive class slots of one day into a span. Slots 480-525 and 525-570 give
// 480-570 for length 2. A slot of another type or the end of the day on the way yields none.
std::optional<CandidateSlot> ModelCompiler::_spanAt(const TimeCollection& tc, int day, int slot, int length)
{
    if (!hasSlot(tc, day, slot) || tc.getSlotType(day, slot) != TimeCollection::kClassSlot)
        return std::nullopt;
    const int start = tc.getInterval(day, slot).getStartMinutes();
    int end = tc.getInterval(day, slot).getEndMinutes();
    for (int k = 1; k < length; ++k) {
        const int next = slot + k;
        if (!hasSlot(tc, day, next) || tc.getSlotType(day, next) != TimeCollection::kClassSlot)
            return std::nullopt;
        const KTInterval& interval = tc.getInterval(day, next);
        // The slots must touch: if the first ends at 525 and the next starts at 530, the session
        // would be torn by the gap, so there is no span here.
        if (interval.getStartMinutes() != end)
            return std::nullopt;
        end = interval.getEndMinutes();
    }
    return CandidateSlot{day, slot, start, end};
}

// True as soon as one of the ids has an occupied span overlapping this one. Ids with no entry are
// free all week, and an empty set of ids never hits.
bool ModelCompiler::_hitsOccupancy(const CandidateSlot& span, const std::set<qint64>& ids, const SpanMap& map)
{
    for (const qint64 id : ids) {
        const auto found = map.find(id);
        if (found == map.end())
            continue;
        for (const CandidateSlot& occupied : found->second) {
            if (occupied.overlaps(span))
                return true;
        }
    }
    return false;
}

// ---- Identities ----

std::set<qint64> ModelCompiler::_groupIdsOf(const Session* session, const std::vector<GroupLecture*>& lectures)
{
    // Groups come from the session's own resources and from each lecture listing it, so a shared
    // session is kept clear of clashes for the groups of all its lectures. The set folds a group
    // named in both places.
    std::set<qint64> ids;
    if (session) {
        for (const StudentGroup* group : session->getResources()->groups()) {
            if (group)
                ids.insert(group->id);
        }
    }
    for (const GroupLecture* lecture : lectures) {
        if (const StudentGroup* group = lecture ? lecture->getGroup() : nullptr)
            ids.insert(group->id);
    }
    return ids;
}

std::set<qint64> ModelCompiler::_professorIds(const Session* session, const std::vector<GroupLecture*>& lectures)
{
    std::set<qint64> ids;
    if (session) {
        for (const Professor* professor : session->getResources()->professors()) {
            if (professor)
                ids.insert(professor->id);
        }
    }
    for (const GroupLecture* lecture : lectures) {
        if (lecture)
            addIds(ids, lecture->professorIDs());
    }
    return ids;
}

std::set<qint64> ModelCompiler::_bookedRoomIds(const Session* session, const std::vector<GroupLecture*>& lectures)
{
    // Rooms are joined from the session, its lectures and their course lectures. They are not
    // alternatives: _candidateSlots drops a span if any one of them is occupied.
    std::set<qint64> ids;
    if (session && session->roomID)
        addIds(ids, {*session->roomID});
    for (const GroupLecture* lecture : lectures) {
        if (!lecture)
            continue;
        addIds(ids, lecture->roomIDs());
        if (const CourseLecture* courseLecture = lecture->courseLecture())
            addIds(ids, courseLecture->roomIDs());
    }
    return ids;
}

QString ModelCompiler::_courseLectureId(const GroupLecture* lecture)
{
    return lecture ? lecture->getCourseLectureID().value_or(QString()) : QString();
}

bool ModelCompiler::_isDiverMain(const GroupLecture* lecture)
{
    const CourseLecture* courseLecture = lecture ? lecture->courseLecture() : nullptr;
    return courseLecture && courseLecture->isDiverMain();
}

// ---- Model building ----

int ModelCompiler::_newBoolVar(const QString& name)
{
    return newIntVar(name, 0, 1);
}

// A variable whose domain is just 1, for use where a constraint needs a literal that is known to
// hold. It is made on first use and then shared, so a model that needs none does not carry it.
int ModelCompiler::_trueLiteral()
{
    if (!m_trueLiteral)
        m_trueLiteral = newIntVar(std::string("given"), 1, 1);
    return *m_trueLiteral;
}

int ModelCompiler::newIntVar(const QString& name, std::int64_t lo, std::int64_t hi)
{
    return newIntVar(name.toStdString(), lo, hi);
}

int ModelCompiler::_newBoolVar(std::string name)
{
    return newIntVar(std::move(name), 0, 1);
}

// Appends a variable with the inclusive domain lo to hi and returns its index, by which
// constraints refer to it. Indices stay right only because variables are added at the end and
// never removed or reordered.
int ModelCompiler::newIntVar(std::string name, std::int64_t lo, std::int64_t hi)
{
    cpsat::IntegerVariableProto* variable = m_model.proto().add_variables();
    variable->set_name(std::move(name));
    variable->add_domain(lo);
    variable->add_domain(hi);
    ++m_work;
    return m_model.proto().variables_size() - 1;
}

// At least one literal must be true. An empty list cannot be satisfied and makes the model
// infeasible, so callers must not pass one by accident.
void ModelCompiler::addBoolOr(const std::vector<int>& literals)
{
    cpsat::BoolArgumentProto* clause = m_model.proto().add_constraints()->mutable_bool_or();
    m_work += static_cast<long long>(literals.size());
    for (const int literal : literals)
        clause->add_literals(literal);
}

// Also holds when no literal is true, so lists of none or one restrict nothing.
void ModelCompiler::addAtMostOne(const std::vector<int>& literals)
{
    cpsat::BoolArgumentProto* atMostOne = m_model.proto().add_constraints()->mutable_at_most_one();
    m_work += static_cast<long long>(literals.size());
    for (const int literal : literals)
        atMostOne->add_literals(literal);
}

// Keeps the weighted sum of vars between lo and hi, both included. Variables beyond the end of
// coeffs count once: three vars with coeffs {2} give 2a + b + c. No coeffs at all makes it a plain
// count.
void ModelCompiler::_addLinear(const std::vector<int>& vars, std::int64_t lo, std::int64_t hi,
    std::optional<int> onlyIf, const std::vector<std::int64_t>& coeffs)
{
    // Nothing is added for an empty list, even if lo is above 0; a caller that needs the empty sum
    // of 0 to be refused has to see to it.
    if (vars.empty())
        return;
    cpsat::ConstraintProto* constraint = m_model.proto().add_constraints();
    cpsat::LinearConstraintProto* linear = constraint->mutable_linear();
    m_work += static_cast<long long>(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        linear->add_vars(vars[i]);
        linear->add_coeffs(i < coeffs.size() ? coeffs[i] : 1);
    }
    linear->add_domain(lo);
    linear->add_domain(hi);
    // With an enforcement literal the bounds bind only when that literal is true; otherwise the
    // sum is free.
    if (onlyIf)
        constraint->add_enforcement_literal(*onlyIf);
}

// Returns a variable that is 1 exactly when at least one literal is true. For a and b the clauses
// are (not a or used), (not b or used) and (not used or a or b): the first two push it up, the
// last keeps it from being 1 without cause. With no literals only (not used) remains, which fixes
// it at 0.
int ModelCompiler::indicatorOf(const QString& name, const std::vector<int>& literals)
{
    const int used = _newBoolVar(name);
    for (const int literal : literals)
        addBoolOr({_not(literal), used});
    std::vector<int> some{_not(used)};
    some.insert(some.end(), literals.begin(), literals.end());
    addBoolOr(some);
    return used;
}

}  // namespace kt
